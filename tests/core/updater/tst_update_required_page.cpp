/*
 * Tests the updater channel and the page that asks the user to update. One test sends requests
 * straight to the channel of a fresh provider scope. The others build the page on a
 * RecordingUpdater, click its button and compare the recorded calls, the notice and the grabbed
 * pixels. Answers come through the event loop, so a test waits for the answer counter to rise
 * before it looks at the outcome.
 */
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "core/l10n/app_locale.h"
#include "core/scope/resettable_provider_scope.h"
#include "core/theme/ui/theme_qt.h"
#include "core/theme/ui/ui_context.h"
#include "core/updater/ui/update_required_page.h"
#include "core/updater/updater_channel.h"
#include "support/await_answer.h"
#include "support/log_recorder.h"
#include "support/screenshot.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_update_required_page {
using orv::test::awaitOne;
using orv::test::LogRecorder;
using orv::test::Pending;

namespace {

// Stands in for the native updater: records each call and answers as
// told, from the event loop; counts the answers delivered.
class RecordingUpdater : public UpdaterChannel {
public:
    QStringList calls;
    Result<QVariant> answer = Result<QVariant>::ok(QVariant());
    // Raised right before the caller's callback, in the same call, so a test that sees the new
    // value after waiting also finds the callback finished.
    int answered = 0;

    // The method name is recorded at once, while the answer comes later through deliver(). A test
    // can therefore check calls right after a click but has to wait for answered. The wrapper
    // captures this, so the updater must outlive the page; the tests declare it first for that
    // reason of lifetime.
    void invokeMethod(const QString& method, QObject* context, Callback<Result<QVariant>> done) override {
        calls << method;
        deliver(context, Callback<Result<QVariant>>([this, done = std::move(done)](Result<QVariant> r) {
                    ++answered;
                    done(std::move(r));
                }),
                answer);
    }
};

// Whether the colour appears inside a box of the image.
bool shows(const QImage& image, const QRect& box, const QColor& c) {
    // QRect::bottom() and right() are the last row and column inside the box, hence <=. A box with
    // top 10 and height 5 has bottom 14. The match is exact, so blended edge pixels do not count,
    // but one pixel of the full colour is enough.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (image.pixelColor(x, y) == c)
                return true;
    return false;
}

} // namespace

class TestUpdateRequiredPage : public QObject {
    Q_OBJECT

private slots:
    void platformChannelSaysNoUpdate() {
        ResettableProviderScope root;
        UpdaterChannel& channel = root.scope().read(updaterChannelProvider);
        using Answer = Result<QVariant>;
        // Both requests are started before either answer is taken, so two are under way at once
        // and each answer must find its own caller.
        Pending<Answer> checked([&](QObject* context, Callback<Answer> done) {
            channel.invokeMethod("checkForUpdates", context, done);
        });
        Pending<Answer> installed(
            [&](QObject* context, Callback<Answer> done) { channel.invokeMethod("install", context, done); });
        const Answer check = checked.take();
        QVERIFY(check.isOk());
        // A missing key would give an invalid QVariant, which differs from false, so the key
        // itself has to be there.
        QCOMPARE(check.value().toMap().value("updateAvailable"), QVariant(false));
        const Answer install = installed.take();
        // A method the channel does not offer ends in a failed result that names the method, not
        // in silence.
        QVERIFY(!install.isOk());
        QVERIFY(install.errorMessage().contains("install"));

        // The updater's answer reaches only a living caller.
        auto gone = std::make_unique<QObject>();
        int late = 0;
        // The MacUpdater is a temporary and gone at the end of the statement, so its answer may
        // depend on the channel and the context but not on the object itself.
        MacUpdater(channel).checkForUpdates(gone.get(), [&](Result<UpdateCheck>) { ++late; });
        gone.reset();
        // The second request starts after the first and is awaited in full. This gives the first
        // answer its chance to arrive, without which a late count of 0 would prove nothing.
        const Result<UpdateCheck> updates =
            awaitOne<Result<UpdateCheck>>([&](QObject* context, Callback<Result<UpdateCheck>> done) {
                MacUpdater(channel).checkForUpdates(context, done);
            });
        QVERIFY(updates.isOk());
        QCOMPARE(updates.value(), UpdateCheck::noUpdate);
        // Runs whatever is still queued before the final count.
        QCoreApplication::processEvents();
        QCOMPARE(late, 0);
    }

    // What the updater answers is shown at the bottom of the page, in German
    // like the rest of the page whatever the language; once it has taken the
    // update over, nothing is.
    void theUpdatersAnswerIsShown_data() {
        QTest::addColumn<QVariant>("answer"); // invalid: the updater fails
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("notice");
        const QVariant noUpdate = QVariantMap{{"updateAvailable", false}};
        QTest::newRow("no update") << noUpdate << AppLanguage::de
                                   << QString::fromUtf8("Es ist keine neuere Version verfügbar.");
        QTest::newRow("no update, French")
            << noUpdate << AppLanguage::fr << QString::fromUtf8("Es ist keine neuere Version verfügbar.");
        QTest::newRow("failure") << QVariant() << AppLanguage::de
                                 << QString("Die Aktualisierung konnte nicht gestartet werden.");
        QTest::newRow("failure, English")
            << QVariant() << AppLanguage::en << QString("Die Aktualisierung konnte nicht gestartet werden.");
        QTest::newRow("failure, Italian")
            << QVariant() << AppLanguage::it
            << QString::fromUtf8("Die Aktualisierung konnte nicht gestartet werden.");
        // The map is wrapped in a QVariant by hand because QtTest checks the type of a cell
        // against the type of its column.
        QTest::newRow("handed over") << QVariant(QVariantMap{{"updateAvailable", true}}) << AppLanguage::de
                                     << QString();
        // An empty map is still a valid QVariant, so this row counts as a success. Without the key
        // there is no notice: it takes an explicit false to report that no update exists.
        QTest::newRow("handed over, no value") << QVariant(QVariantMap{}) << AppLanguage::de << QString();
    }
    void theUpdatersAnswerIsShown() {
        QFETCH(QVariant, answer);
        QFETCH(AppLanguage, language);
        QFETCH(QString, notice);
        ResettableProviderScope root;
        UiContext ui(root, UiContext::Options{true, Brightness::light});
        // Set before the page is built, so a page that followed the app language would fail the
        // French, English and Italian rows.
        root.scope().read(appLocaleProvider).set(language);
        RecordingUpdater updater;
        if (answer.isValid())
            updater.answer = Result<QVariant>::ok(answer);
        else
            updater.answer = Result<QVariant>::fail(QStringLiteral("Kein Updater"));
        LogRecorder log;
        UpdateRequiredPage page(updater);
        page.resize(1050, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        QTest::mouseClick(page.updateButton(), Qt::LeftButton);
        QTRY_COMPARE(updater.answered, 1);
        QCOMPARE(page.notice(), notice);
        // The count is exact for one click, so it has to be read before the second one.
        QCOMPARE(log.at(LogLevel::warning).size(), answer.isValid() ? 0 : 1);
        // The page stays, and the button can be pressed again.
        QVERIFY(page.updateButton()->isEnabled());
        // The second click must lead to a second request; an enabled look alone would not show
        // that the page still reacts.
        QTest::mouseClick(page.updateButton(), Qt::LeftButton);
        QTRY_COMPARE(updater.answered, 2);
        QCOMPARE(updater.calls, (QStringList{"checkForUpdates", "checkForUpdates"}));
        // Rows without a notice end here, since a search for an empty text could match any visible
        // label that happens to be empty.
        if (notice.isEmpty())
            return;
        // What the user sees: the notice below the button.
        const QImage image = page.grab().toImage();
        // Stays null when no visible label carries the notice, which the check after the loop
        // turns into a failure.
        const QLabel* shown = nullptr;
        for (const QLabel* l : page.findChildren<QLabel*>()) {
            if (l->isVisible() && l->text() == notice)
                shown = l;
        }
        QVERIFY(shown);
        // The label may sit inside nested widgets, so its origin is mapped to the page, whose
        // coordinates the grabbed image shares.
        const QRect area(shown->mapTo(&page, QPoint(0, 0)), shown->size());
        QVERIFY(area.top() > page.updateButton()->mapTo(&page, QPoint(0, 0)).y());
        QVERIFY(hasColorIn(image, area, shown->palette().color(QPalette::WindowText), 60));
    }

    void buttonHandsOverToTheUpdater() {
        ResettableProviderScope root;
        UiContext ui(root, UiContext::Options{true, Brightness::light});
        RecordingUpdater updater;
        UpdateRequiredPage page(updater);
        page.resize(1050, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        // mouseClick handles the click before it returns, so the call must be recorded without any
        // waiting; only the answer needs the event loop.
        QTest::mouseClick(page.updateButton(), Qt::LeftButton);
        QCOMPARE(updater.calls, QStringList{"checkForUpdates"});
        QTRY_COMPARE(updater.answered, 1);

        const QImage image = page.grab().toImage();
        keepScreenshot(image, QStringLiteral("update-required.png"));
        const ColorScheme& colors = ui.theme().colorScheme;
        QCOMPARE(image.pixelColor(5, 5), toQColor(colors.surface));
        QCOMPARE(page.title(), QString("Update erforderlich"));
        QVERIFY(page.messageLabel()->isVisible());
        QCOMPARE(page.messageLabel()->text(),
                 QString("Diese Version wird nicht mehr unterstützt. Bitte aktualisiere die App."));
        QCOMPARE(page.updateButton()->text(), QString("Aktualisieren"));
        // The tray icon in the primary colour above the title, the filled button below the text.
        const QRect header(page.header()->mapTo(&page, QPoint()), page.header()->size());
        // The header is exactly as tall as the icon, so finding the primary colour in this box
        // means finding it in the icon's own strip.
        QCOMPARE(header.height(), AuthTemplate::iconSize);
        QVERIFY(shows(image, header, toQColor(colors.primary)));
        // Samples 4 pixels from the left edge at half height. The point has to hit the button's
        // fill, not its caption, for the exact colour comparison to hold.
        const QPoint button = page.updateButton()->mapTo(&page, QPoint(4, page.updateButton()->height() / 2));
        QCOMPARE(image.pixelColor(button), toQColor(colors.primary));
        QVERIFY(page.messageLabel()->mapTo(&page, QPoint()).y() > header.bottom());
        QVERIFY(button.y() > page.messageLabel()->mapTo(&page, QPoint()).y());
    }
};

ORV_TEST_MAIN(TestUpdateRequiredPage)

} // namespace tst_update_required_page

#include "tst_update_required_page.moc"
