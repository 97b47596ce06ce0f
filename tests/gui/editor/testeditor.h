// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/editor/frmscriv.h"

namespace quorv::test {

// The editor with its components open to the tests; the end-to-end tests
// reach the same components by their object names.
class TestEditor : public TfrmScriv
{
public:
    using TfrmScriv::TfrmScriv;

    using TfrmScriv::MainMenu1;
    using TfrmScriv::memo;
    using TfrmScriv::printer;

    using TfrmScriv::Contents1;
    using TfrmScriv::Copy1;
    using TfrmScriv::Cut1;
    using TfrmScriv::Delete1;
    using TfrmScriv::Edit1;
    using TfrmScriv::Find1;
    using TfrmScriv::FindNext1;
    using TfrmScriv::New1;
    using TfrmScriv::Open1;
    using TfrmScriv::Paste1;
    using TfrmScriv::Print1;
    using TfrmScriv::PrintSetup1;
    using TfrmScriv::Replace1;
    using TfrmScriv::Save1;
    using TfrmScriv::SaveAs1;
    using TfrmScriv::TextEditor1;
    using TfrmScriv::TopicSearch1;
};

} // namespace quorv::test
