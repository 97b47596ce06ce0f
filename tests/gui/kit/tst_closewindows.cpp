// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/widgetsupport.h"

#include <QCloseEvent>
#include <QDialog>
#include <QTest>

#include <memory>
#include <vector>

using namespace quorv;

namespace {

// A dialog that, like the editor with unsaved text, may refuse to close.
class Dialog : public QDialog
{
public:
    using QDialog::QDialog;
    bool refuses = false;
    int asked = 0;
    void done(int result) override
    {
        ++asked;
        if (!refuses)
            QDialog::done(result);
    }
};

// A main window whose close may fail, like a bar that cannot write.
class MainWindow : public QWidget
{
public:
    bool refuses = false;

protected:
    void closeEvent(QCloseEvent *event) override { event->setAccepted(!refuses); }
};

} // namespace

class TestCloseWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void closesFromTheTop_data();
    void closesFromTheTop();
};

void TestCloseWindows::closesFromTheTop_data()
{
    QTest::addColumn<int>("dialogs"); // modal dialogs open over the main window
    QTest::addColumn<int>("refusing"); // which refuses: 0 none, 1 the lower, 2 the top
    QTest::addColumn<bool>("mainRefuses");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("left"); // dialogs still open afterwards

    QTest::newRow("main-window-alone") << 0 << 0 << false << true << 0;
    QTest::newRow("main-window-cannot-close") << 0 << 0 << true << false << 0;
    QTest::newRow("two-dialogs-close-first") << 2 << 0 << false << true << 0;
    QTest::newRow("top-dialog-refuses") << 2 << 2 << false << false << 2;
    QTest::newRow("lower-dialog-refuses") << 2 << 1 << false << false << 1;
    QTest::newRow("dialogs-close-main-cannot") << 1 << 0 << true << false << 0;
}

void TestCloseWindows::closesFromTheTop()
{
    QFETCH(int, dialogs);
    QFETCH(int, refusing);
    QFETCH(bool, mainRefuses);
    QFETCH(bool, closed);
    QFETCH(int, left);

    MainWindow main;
    main.refuses = mainRefuses;
    main.show();
    std::vector<std::unique_ptr<Dialog>> open;
    for (int k = 1; k <= dialogs; ++k) {
        auto dialog = std::make_unique<Dialog>(&main);
        dialog->refuses = k == refusing;
        dialog->setModal(true);
        dialog->show();
        open.push_back(std::move(dialog));
    }

    QCOMPARE(closeWindowsFromTop(&main), closed);
    QCOMPARE(main.isVisible(), !closed);
    int stillOpen = 0;
    for (const auto &dialog : open)
        stillOpen += dialog->isVisible();
    QCOMPARE(stillOpen, left);
    // Nothing below a refusal is asked.
    for (int k = 0; k + 1 < refusing; ++k)
        QCOMPARE(open[k]->asked, 0);
}

QTEST_MAIN(TestCloseWindows)
#include "tst_closewindows.moc"
