// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/bar/frmlaunch.h"

namespace quorv::test {

// The bar with its components, handlers and model open to the tests; the
// end-to-end tests reach the same components by their object names.
class TestBar : public TfrmLaunch
{
public:
    using TfrmLaunch::TfrmLaunch;

    using TfrmLaunch::btnControl;
    using TfrmLaunch::lblTime;
    using TfrmLaunch::pnlTime;
    using TfrmLaunch::sbtnDown;
    using TfrmLaunch::sbtnUp;
    using TfrmLaunch::slotImage;
    using TfrmLaunch::slotPanel;

    using TfrmLaunch::eventFilter;
    using TfrmLaunch::FormClose;
    using TfrmLaunch::model;
    using TfrmLaunch::moveToSide;
    using TfrmLaunch::setShowHints;
    using TfrmLaunch::Timer1Timer;
};

} // namespace quorv::test
