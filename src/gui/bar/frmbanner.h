// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/kit/formtable.h"

#include <QWidget>

#include <memory>
#include <span>

class QLabel;

namespace quorv {

class ImageBox;
class Panel;

// The splash window shown while the program starts.
class TfrmBanner : public QWidget
{
    Q_OBJECT
public:
    // Starts drawing the captions, in a thread of their own.
    explicit TfrmBanner(QWidget *parent = nullptr);
    ~TfrmBanner() override;
    // Shows the splash centred on the screen and paints it at once, with its
    // captions (waiting for their drawing if it is not done yet).
    void showNow();

private:
    // The splash's components, made by its table.
    static std::span<const FormRow<TfrmBanner>> components();

    Panel *pnlSplash = nullptr;
    ImageBox *imgBann1 = nullptr;
    QLabel *lblBann1 = nullptr;
    QLabel *lblBann2 = nullptr;

    struct Captions;
    std::unique_ptr<Captions> m_captions;
    void putCaptions();
};

} // namespace quorv
