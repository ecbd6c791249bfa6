// The About box, the message box of storage, the dialog-unit layout and the guard that saves
// before Qt ends the process on a lost display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <memory>
#include <optional>

#include "app/CAboutDlg.h"
#include "app/CMessageBoxSink.h"
#include "app/DialogUnits.h"
#include "app/DisplayLossGuard.h"
#include "tests/app/GuiTestSupport.h"

namespace vesmar {
namespace {

TEST(DialogUnitsTest, MulDivRoundsHalfAwayFromZero) {
    struct Case {
        int number, numerator, denominator, expected;
    };
    const Case cases[] = {
        {730, 6, 4, 1095}, {452, 13, 8, 735}, {1, 1, 2, 1},    {3, 1, 2, 2},
        {-3, 1, 2, -2},    {5, 3, 0, -1},     {7, 7, -2, -25}, {0, 9, 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << "*" << c.numerator << "/" << c.denominator;
    }
}

TEST(DialogUnitsTest, RectanglesScaleByQuarterWidthAndEighthHeight) {
    const DialogBaseUnits base{6, 13};
    // The About box's OK button: 113,41 and 50 x 14 units.
    EXPECT_EQ(MapDialogRect(QRect(113, 41, 50, 14), base), QRect(170, 67, 75, 22));
    EXPECT_EQ(MapDialogSize(QSize(730, 452), base), QSize(1095, 735));
}

TEST(AboutBoxTest, ShowsNameVersionAndEndsWithOkOrEscape) {
    struct Case {
        const char* how;
        int expected;
    };
    for (const Case c : {Case{"ok", QDialog::Accepted}, Case{"escape", QDialog::Rejected}}) {
        CAboutDlg dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("About Vesmar"));
        EXPECT_EQ(dlg.versionLabel()->text(), QStringLiteral("Vesmar, Version 1.0"));
        EXPECT_EQ(dlg.okButton()->text(), QStringLiteral("OK"));
        EXPECT_TRUE(dlg.okButton()->isDefault());
        const QSize units = MapDialogSize(QSize(170, 62), BaseUnitsOf(dlg.font()));
        EXPECT_EQ(dlg.size(), units);

        bool ran = false;
        const std::string how = c.how;
        test::OnNextModal(
            [&dlg, how](QWidget* modal) {
                EXPECT_EQ(modal, &dlg);
                if (how == "ok") {
                    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
                } else {
                    QTest::keyClick(modal, Qt::Key_Escape);
                }
            },
            &ran);
        EXPECT_EQ(dlg.DoModal(), c.expected) << c.how;
        EXPECT_TRUE(ran);
    }
}

TEST(MessageBoxSinkTest, ShowsModalWarningTitledWithTheProgramName) {
    CMessageBoxSink sink;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool ran = false;
    test::OnNextModal(
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = static_cast<int>(box->buttons().size());
            box->button(QMessageBox::Ok)->click();
        },
        &ran);
    sink.ShowMessage(u"File could not be opened 5\n");
    ASSERT_TRUE(ran);
    // The test's own executable: app_dialogs_test, no extension to drop.
    EXPECT_EQ(title, QStringLiteral("app_dialogs_test"));
    EXPECT_EQ(text, QStringLiteral("File could not be opened 5\n"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons, 1);
}

// Qt's warnings before it ends the process save once, on the main thread, also when Qt prints
// them on another thread; other warnings, and any warning once the guard is gone, save nothing.
TEST(DisplayLossGuardTest, SavesOnceOnQtsWarningFromEitherThread) {
    struct Case {
        const char* warning;
        bool otherThread;
        std::optional<DisplayLoss> saved;
    };
    const Case cases[] = {
        {"The X11 connection broke (error 1). Did the X11 server die?", false, DisplayLoss::kX11},
        {"The X11 connection broke: I/O error (code 1)", true, DisplayLoss::kX11},
        {"The Wayland connection broke. Did the Wayland compositor die?", false,
         DisplayLoss::kWayland},
        {"The Wayland connection experienced a fatal error: Broken pipe", true,
         DisplayLoss::kWayland},
        {"QXcbConnection: XCB error: 3 (BadWindow)", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        std::vector<DisplayLoss> saves;
        std::vector<bool> onMainThread;
        const auto warn = [&] {
            if (!c.otherThread) {
                qWarning("%s", c.warning);
                return;
            }
            std::unique_ptr<QThread> thread(QThread::create([&] { qWarning("%s", c.warning); }));
            thread->start();
            EXPECT_TRUE(test::WaitUntil([&] { return thread->isFinished(); }));
            thread->wait();
        };
        {
            CDisplayLossGuard guard([&](DisplayLoss loss) {
                saves.push_back(loss);
                onMainThread.push_back(QThread::currentThread() == qApp->thread());
            });
            warn();
            warn();  // Qt may print it twice, from both threads: one save
        }
        warn();  // no guard
        EXPECT_EQ(saves.size(), c.saved ? 1u : 0u);
        if (c.saved && !saves.empty()) {
            EXPECT_EQ(saves[0], *c.saved);
            EXPECT_TRUE(onMainThread[0]);
        }
    }
}

}  // namespace
}  // namespace vesmar
