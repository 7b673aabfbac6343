/*
 * Checks the page that demands an update and the channel beneath it. The first test takes the
 * platform's channel and shows that answers come later and only to callers that still exist. The
 * second puts RecordingUpdater in its place, clicks the button and then compares texts, positions
 * and colours. Colours are read from a grabbed image, so the window has to be exposed and its
 * events processed first.
 */
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "core/scope/resettable_provider_scope.h"
#include "core/theme/ui/theme_qt.h"
#include "core/theme/ui/ui_context.h"
#include "core/updater/ui/update_required_page.h"
#include "core/updater/updater_channel.h"

using namespace orv;

namespace {

// Stands in for the native updater: records each call and answers as
// told, from the event loop.
class RecordingUpdater : public UpdaterChannel {
public:
    QStringList calls;
    // While empty, calls succeed with an empty value; a text makes them fail with that message
    // until it is reset.
    std::optional<QString> failWith;

    void invokeMethod(const QString& method, QObject* context, Callback<Result<QVariant>> done) override {
        calls << method;
        // The result is chosen at the time of the call, so changing failWith later does not alter
        // an answer already on its way.
        deliver(context, std::move(done),
                failWith ? Result<QVariant>::fail(*failWith) : Result<QVariant>::ok(QVariant()));
    }
};

// Whether the colour appears inside a box of the image.
bool shows(const QImage& image, const QRect& box, const QColor& c) {
    // bottom() and right() of a QRect are the last row and column inside it, hence the inclusive
    // loops. The match is exact: blended edge pixels do not count, one fully covered pixel is
    // enough.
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
        QList<Result<QVariant>> answers;
        QObject context;
        // Both calls are made before the event loop runs, and the checks by index below rely on
        // the answers coming in the order of the calls.
        channel.invokeMethod("checkForUpdates", &context, [&](Result<QVariant> r) { answers << r; });
        channel.invokeMethod("install", &context, [&](Result<QVariant> r) { answers << r; });
        QVERIFY(answers.isEmpty()); // never inside the call
        QTRY_COMPARE(answers.size(), 2);
        QVERIFY(answers[0].isOk());
        // Finding no update is a success with a false flag, while a method the channel does not
        // offer fails and is named in the message.
        QCOMPARE(answers[0].value().toMap().value("updateAvailable"), QVariant(false));
        QVERIFY(!answers[1].isOk());
        QVERIFY(answers[1].errorMessage().contains("install"));

        // The updater's answer reaches only a living caller.
        auto gone = std::make_unique<QObject>();
        int late = 0;
        // The MacUpdater is a temporary and gone after this statement, so the answer must depend
        // on the context object alone.
        MacUpdater(channel).checkForUpdates(gone.get(), [&](Status) { ++late; });
        gone.reset();
        std::optional<Status> status;
        // A later call from a living caller serves as the marker: once it is answered, the earlier
        // answer has had its turn too.
        MacUpdater(channel).checkForUpdates(&context, [&](Status s) { status = s; });
        QTRY_VERIFY(status.has_value());
        QVERIFY(status->isOk());
        QCoreApplication::processEvents();
        QCOMPARE(late, 0);
    }

    void buttonHandsOverToTheUpdater() {
        ResettableProviderScope root;
        // The brightness is given outright, so the colours compared below do not follow the
        // machine's setting.
        UiContext ui(root, UiContext::Options{true, Brightness::light});
        RecordingUpdater updater;
        updater.failWith = QStringLiteral("kein Updater");
        UpdateRequiredPage page(updater);
        page.resize(1050, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        QTest::mouseClick(page.updateButton(), Qt::LeftButton);
        // The call is recorded during the click itself; the failure arrives only in the wait that
        // follows.
        QCOMPARE(updater.calls, QStringList{"checkForUpdates"});
        QTest::qWait(20);
        // A failing updater is not reported: same page, button still there.
        QVERIFY(page.updateButton()->isEnabled());
        QCOMPARE(page.notice(), QString());
        updater.failWith.reset();
        // A second click must reach the updater again, so a failure does not use up the button.
        QTest::mouseClick(page.updateButton(), Qt::LeftButton);
        QCOMPARE(updater.calls, (QStringList{"checkForUpdates", "checkForUpdates"}));

        QCoreApplication::processEvents();
        const QImage image = page.grab().toImage();
        // The picture is written only when the variable names a directory; no check depends on it.
        if (const QByteArray dir = qgetenv("ORV_SCREENSHOT_DIR"); !dir.isEmpty())
            image.save(QString::fromLocal8Bit(dir) + "/update-required.png");
        const ColorScheme& colors = ui.theme().colorScheme;
        // A point near the corner is clear of all content and shows the bare background.
        QCOMPARE(image.pixelColor(5, 5), toQColor(colors.surface));
        QCOMPARE(page.title(), QString("Update erforderlich"));
        QVERIFY(page.messageLabel()->isVisible());
        QCOMPARE(page.messageLabel()->text(),
                 QString("Diese Version wird nicht mehr unterstützt. Bitte aktualisiere die App."));
        QCOMPARE(page.updateButton()->text(), QString("Aktualisieren"));
        // The tray icon in the primary colour above the title, the filled button below the text.
        const QRect header(page.header()->mapTo(&page, QPoint()), page.header()->size());
        QCOMPARE(header.height(), AuthTemplate::iconSize);
        QVERIFY(shows(image, header, toQColor(colors.primary)));
        // Four pixels in at half height lies on the fill, away from the corners and the label.
        const QPoint button = page.updateButton()->mapTo(&page, QPoint(4, page.updateButton()->height() / 2));
        QCOMPARE(image.pixelColor(button), toQColor(colors.primary));
        QVERIFY(page.messageLabel()->mapTo(&page, QPoint()).y() > header.bottom());
        QVERIFY(button.y() > page.messageLabel()->mapTo(&page, QPoint()).y());
    }
};

QTEST_MAIN(TestUpdateRequiredPage)
#include "tst_update_required_page.moc"
