/*
 * Checks the decisions behind the dialogs without opening one: size limits and positions, the
 * buttons after a failed save, the course of that flow and the clean-up of typed text. The
 * geometry tests compare rectangles worked out from a window size and a preferred size. The flow
 * test replaces both dialogs with ScriptedDialogs, which stores the answer callbacks so that the
 * test decides when and how often they are called.
 */
#include <QtTest>

#include "shared/dialogs/app_dialog_layout.h"
#include "shared/dialogs/dialog_answers.h"
#include "shared/dialogs/save_failed_decision.h"
#include "support/meta_types.h"
#include "support/test_main.h"

using namespace orv;

// Custom types used as columns of test data pass through QVariant, so addColumn and QFETCH need
// them declared as metatypes.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(AppDialogSizeLimits)

// Its own namespace: the tests of an area are compiled together.
namespace tst_dialog_logic {

namespace {

using Decision = std::optional<SaveFailedDecision>;

// The two dialogs of the save-failed flow, answered by the test when it
// chooses, as a user would after the dialogs were shown.
struct ScriptedDialogs {
    Callback<Decision> choice;
    Callback<std::optional<bool>> confirmation;
    int choiceShown = 0;
    int confirmationShown = 0;
    bool callerShown = true;

    // The lambdas capture this, so the object has to stay in place for as long as the flow can
    // call them. They return without answering, which leaves the flow waiting until the test calls
    // the stored callback.
    SaveFailedDialogs dialogs() {
        return SaveFailedDialogs{
            [this](Callback<Decision> answer) {
                ++choiceShown;
                choice = std::move(answer);
            },
            [this](Callback<std::optional<bool>> answer) {
                ++confirmationShown;
                confirmation = std::move(answer);
            },
            [this] { return callerShown; },
        };
    }
};

} // namespace

class TstDialogLogic : public QObject {
    Q_OBJECT

private slots:
    void appDialogSize_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<AppDialogSizeLimits>("limits");

        // The limits are least width, greatest width and greatest height. The height is 85 percent
        // of the window, here 0.85 * 800 = 680.
        QTest::newRow("1050 wide") << QSize(1050, 800) << AppDialogSizeLimits{420, 700, 680};
        QTest::newRow("600 wide") << QSize(600, 1000) << AppDialogSizeLimits{420, 568, 850};
        // With 16 pixels kept free on both sides, 400 - 32 = 368 is left. That is below the usual
        // minimum of 420, so the minimum drops to 368 too.
        QTest::newRow("400 wide") << QSize(400, 300) << AppDialogSizeLimits{368, 368, 255};
        // 85 percent of 150 would be 127, more than the 150 - 32 = 118 that the insets leave, so
        // the smaller value applies.
        QTest::newRow("short window keeps the insets")
            << QSize(1050, 150) << AppDialogSizeLimits{420, 700, 118};
        // The insets would make the width negative, 30 - 32, so the window's own width is used
        // instead.
        QTest::newRow("tiny window") << QSize(30, 20) << AppDialogSizeLimits{30, 30, 17};
        QTest::newRow("no window yet") << QSize(0, 0) << AppDialogSizeLimits{0, 0, 0};
    }

    void appDialogSize() {
        QFETCH(QSize, window);
        QFETCH(AppDialogSizeLimits, limits);
        QCOMPARE(appDialogSizeLimits(window), limits);
    }

    void appDialogGeometry_data() {
        QTest::addColumn<QSize>("preferred");
        QTest::addColumn<QRect>("geometry");

        // In a 1050 x 800 window.
        QTest::newRow("narrow and long content") << QSize(300, 2000) << QRect(315, 60, 420, 680);
        QTest::newRow("wide content") << QSize(900, 200) << QRect(175, 300, 700, 200);
        QTest::newRow("fits") << QSize(500, 300) << QRect(275, 250, 500, 300);
    }

    void appDialogGeometry() {
        QFETCH(QSize, preferred);
        QFETCH(QRect, geometry);
        // The prefix is needed: inside this class the plain name finds the test slot, which hides
        // the function under test.
        const QRect r = orv::appDialogGeometry(QSize(1050, 800), preferred);
        QCOMPARE(r, geometry);
        QVERIFY(r.width() >= 420 && r.width() <= 700);
        QVERIFY(QRect(16, 16, 1050 - 32, 800 - 32).contains(r));
    }

    void insetDialogGeometry_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("preferred");
        QTest::addColumn<QRect>("geometry");

        // The alert box: 280..560 wide, 40 px from the sides, 24 from top and bottom.
        QTest::newRow("short question") << QSize(1050, 800) << QSize(150, 120) << QRect(385, 340, 280, 120);
        QTest::newRow("long question") << QSize(1050, 800) << QSize(900, 2000) << QRect(245, 24, 560, 752);
        // 300 - 2 * 40 leaves 220, so the side margins win over the minimum width of 280.
        QTest::newRow("narrow window") << QSize(300, 400) << QSize(500, 100) << QRect(40, 150, 220, 100);
        QTest::newRow("no window yet") << QSize(0, 0) << QSize(500, 100) << QRect(0, 0, 0, 0);
    }

    void insetDialogGeometry() {
        QFETCH(QSize, window);
        QFETCH(QSize, preferred);
        QFETCH(QRect, geometry);
        QCOMPARE(orv::insetDialogGeometry(window, preferred, kAlertDialogBox), geometry);
    }

    void saveFailedButtons() {
        const SaveFailedDialogTexts texts{"Speichern fehlgeschlagen",
                                          "Die Erfassung konnte nicht gespeichert werden.",
                                          "Erfassung verwerfen", "Erfassung behalten", "Erneut versuchen"};
        using Look = SaveFailedButton::Look;
        const QList<SaveFailedButton> withRetry = orv::saveFailedButtons(true, texts);
        QCOMPARE(withRetry, (QList<SaveFailedButton>{
                                {SaveFailedDecision::keepRunning, "Erfassung behalten", Look::text},
                                {SaveFailedDecision::discard, "Erfassung verwerfen", Look::destructiveText},
                                {SaveFailedDecision::retry, "Erneut versuchen", Look::filled},
                            }));
        // Without retry the other two buttons keep their order and looks.
        QCOMPARE(orv::saveFailedButtons(false, texts), withRetry.mid(0, 2));
    }

    // A discard goes through only when the second dialog confirms it; a refusal or a dismissal
    // there turns into keepRunning. If the caller is no longer shown, the second dialog is skipped
    // and the data is kept as well. Dismissing the first dialog passes on an empty decision.
    void saveFailedFlow_data() {
        QTest::addColumn<Decision>("choice");
        QTest::addColumn<bool>("callerShown");
        QTest::addColumn<bool>("asksConfirmation");
        QTest::addColumn<std::optional<bool>>("confirmed");
        QTest::addColumn<Decision>("result");

        const std::optional<bool> none;
        QTest::newRow("retry") << Decision(SaveFailedDecision::retry) << true << false << none
                               << Decision(SaveFailedDecision::retry);
        QTest::newRow("keep running") << Decision(SaveFailedDecision::keepRunning) << true << false << none
                                      << Decision(SaveFailedDecision::keepRunning);
        QTest::newRow("first dialog dismissed") << Decision() << true << false << none << Decision();
        QTest::newRow("discard, confirmed")
            << Decision(SaveFailedDecision::discard) << true << true << std::optional<bool>(true)
            << Decision(SaveFailedDecision::discard);
        QTest::newRow("discard, then Abbrechen")
            << Decision(SaveFailedDecision::discard) << true << true << std::optional<bool>(false)
            << Decision(SaveFailedDecision::keepRunning);
        QTest::newRow("discard, confirmation dismissed")
            << Decision(SaveFailedDecision::discard) << true << true << none
            << Decision(SaveFailedDecision::keepRunning);
        QTest::newRow("discard while the screen is gone")
            << Decision(SaveFailedDecision::discard) << false << false << none
            << Decision(SaveFailedDecision::keepRunning);
    }

    void saveFailedFlow() {
        QFETCH(Decision, choice);
        QFETCH(bool, callerShown);
        QFETCH(bool, asksConfirmation);
        QFETCH(std::optional<bool>, confirmed);
        QFETCH(Decision, result);

        ScriptedDialogs user;
        QList<Decision> results;
        runSaveFailedFlow(user.dialogs(), [&](Decision d) { results.append(d); });
        QCOMPARE(user.choiceShown, 1);
        // Nothing may be reported before the first answer arrives.
        QVERIFY(results.isEmpty());

        // The screen may close while the first dialog is open; what counts is
        // whether it is still shown when the answer comes.
        user.callerShown = callerShown;
        user.choice(choice);
        QCOMPARE(user.confirmationShown, asksConfirmation ? 1 : 0);
        if (asksConfirmation) {
            QVERIFY(results.isEmpty());
            user.confirmation(confirmed);
        }
        QCOMPARE(results, QList<Decision>{result});

        // A dialog that reports twice does not finish the flow twice.
        user.choice(choice);
        // This callback is empty when the flow never asked for confirmation, and calling it then
        // would be an error.
        if (user.confirmation)
            user.confirmation(confirmed);
        QCOMPARE(results.size(), 1);
        QCOMPARE(user.confirmationShown, asksConfirmation ? 1 : 0);
    }

    void customInputAnswer_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("answer");

        QTest::newRow("unchanged content") << "Neuer Ordner" << std::optional<QString>("Neuer Ordner");
        QTest::newRow("three blanks") << "   " << std::optional<QString>();
        QTest::newRow("empty") << "" << std::optional<QString>();
        // Blanks are removed at both ends, tabs and line breaks included, while the one inside the
        // name stays. Text made of blanks alone gives no answer instead of an empty string.
        QTest::newRow("surrounding blanks") << " \tBerichte 2024 \n"
                                            << std::optional<QString>("Berichte 2024");
    }

    void customInputAnswer() {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, answer);
        QCOMPARE(orv::customInputAnswer(text), answer);
    }
};

ORV_TEST_GUILESS_MAIN(TstDialogLogic)

} // namespace tst_dialog_logic

#include "tst_dialog_logic.moc"
