/*
 * Checks how a document's preview is framed, loaded, resized, logged and retried, with widgets
 * that run against a local REST server and a test gateway. Each test builds its own fixture, so no
 * state passes from one test to the next. A page asks the gateway for a preview ticket, builds its
 * content from the address that comes back, and the viewer inside then fetches the file from the
 * REST server. The checks therefore look at both ends: what the widgets show, and which requests
 * the gateway and the server recorded. Answers and overrides a test needs have to be in place
 * before the widget that triggers them.
 */
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QtTest>

#include "core/components/widgets/failed_load_view.h"
#include "core/components/widgets/load_state_view.h"
#include "core/live/failed_load_retry.h"

#if __has_include(<QtPdfWidgets/QPdfView>)
#include <QtPdf/QPdfDocument>
#include <QtPdfWidgets/QPdfView>
// Tells only that this test can include Qt's PDF headers and so look inside a QPdfView. Whether
// the previews themselves can show a PDF is asked at run time through PdfPreview::available().
#define ORV_TEST_SEES_PDF 1
#endif

#include "devserver/sample/sample.h"
#include "modules/document/presentation/preview/document_info_panel.h"
#include "modules/document/presentation/preview/document_preview_content.h"
#include "modules/document/presentation/preview/documents_main.h"
#include "modules/document/presentation/preview/file_viewer_widget.h"
#include "modules/document/presentation/preview/pdf_preview.h"
#include "modules/document/presentation/preview/preview_frames.h"
#include "modules/document/presentation/preview/preview_parts.h"
#include "modules/document/services/actions/document_actions_settings.h"
#include "modules/document/services/actions/document_download_helper.h"
#include "modules/document/services/working_copy/local_document_manager.h"
#include "modules/document/state/document_preview_url.h"
#include "modules/document/views/views_fixture.h"
#include "support/log_recorder.h"
#include "support/screenshot.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_preview {

namespace {

// The information rows are compared with the literal text "31", so a change here has to be made in
// those expectations too.
constexpr int kDocument = 31;

// Encodes a plain image of the given size in memory. Tests recognise the picture by its size, so
// two servers can offer pictures that are told apart.
QByteArray pngBytes(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named: a buffer has no file name from whose ending Qt could derive it.
    image.save(&buffer, "PNG");
    return bytes;
}

// The active tenant as the page reads it, set by the test.
struct Tenant : Notifier<std::optional<int>> {
    explicit Tenant(std::optional<int> id) : Notifier(id) {}
    // Called under a living page to switch its tenant, including from none to one, so the page's
    // reaction can be checked without rebuilding it.
    void set(std::optional<int> id) { setState(id); }
};

// The documents data side against the test gateway and a plain REST server
// that serves a one-page PDF and a PNG, and hands out preview tickets for
// the PDF.
struct PreviewFixture : ViewsFixture {
    // Sets the defaults shared by all tests here. A test that needs something else overrides the
    // same provider again after construction, as the one about the page gone within the wait does
    // with the timing.
    PreviewFixture() {
        rest.route("GET", QStringLiteral("/files/picture"), [](const HttpRequest&) {
            // The 64 by 48 is compared later with the size of the image the viewer shows.
            return HttpReply{.body = pngBytes({64, 48}), .contentType = "image/png"};
        });
        // Both paths serve the same PDF. The second exists for the case in which only the ending
        // of the address, in capitals, tells that it is a PDF.
        for (const char* path : {"/files/doc", "/files/doc.PDF"})
            rest.route("GET", QString::fromLatin1(path), [](const HttpRequest&) {
                // The download test compares the saved file with this very sample, so the title
                // has to stay the same in both places.
                return HttpReply{.body = devserver::samplePdf(QStringLiteral("Protokoll")),
                                 .contentType = "application/pdf"};
            });
        scope.overrideWith(documentPreviewTimingProvider, [](AppScope&) {
            // One millisecond keeps the wait before a page asks for its ticket real but short, so
            // tests need not sit through the default one.
            return std::make_unique<DocumentPreviewTiming>(
                DocumentPreviewTiming{std::chrono::milliseconds(1)});
        });
        // "Erneut versuchen" of a failed load runs the loads of this scope.
        scope.overrideWith(failedLoadRetryProvider, [this](AppScope& s) {
            // Uses the gateway of this fixture's own client, so a retry is answered and recorded
            // like the first load.
            return std::make_unique<FailedLoadRetry>(s, client.gateway);
        });
    }

    // Gives an address on the fixture's REST server, the one place the viewers here are expected
    // to fetch from.
    QString address(const QString& path) const { return rest.baseUrl() + path; }

    // Sets the standing answer to the ticket query. An answer set with replyOnce goes before it
    // for a single call, after which this one holds again: that is how a test gets one failure
    // followed by a success.
    void servePreview(const QString& path) {
        gateway.reply(communicator::DOC_QUERY_PREVIEW_TICKET, Reply::answer(ticket(path.toStdString())));
    }

    // The page of the PDF document at a size, once its preview came.
    std::unique_ptr<DocumentsMain> shownPdfPage(Tenant& tenant, QSize size) {
        // Has to come before the page is shown: with a tenant already set, the page asks for its
        // ticket without further prompting.
        servePreview(QStringLiteral("/files/doc"));
        auto page = std::make_unique<DocumentsMain>(
            scope, tenant,
            DocumentsMain::Params{.documentId = kDocument, .contentType = QStringLiteral("application/pdf")});
        page->resize(size);
        page->show();
        // Waits for the content only; the viewer inside may still be loading its file. A miss ends
        // the run with qFatal, because QVERIFY returns without a value and cannot be used in a
        // function that has to return one.
        if (!QTest::qWaitFor([&page] { return page->content() != nullptr; }))
            qFatal("the preview did not come");
        return page;
    }

    // As a member it is constructed after the ViewsFixture base and destroyed before it, but it
    // already exists when the constructor body above runs.
    UiTestContext ui;
};

// The save dialog: records the proposed name and answers the chosen path.
struct ChosenPath : DocumentSaveDialog {
    // Keeps a reference to the list, not a copy, so the test's list has to outlive the dialog and
    // can be read after the dialog is gone.
    ChosenPath(QString path, QStringList& proposals) : m_path(std::move(path)), m_proposals(proposals) {}
    void askSavePath(const QString& proposedName, QObject* context,
                     Callback<std::optional<QString>> done) override {
        m_proposals << proposedName;
        // Answers from the event loop, after askSavePath has returned, as a real dialog would. The
        // call is dropped if the context is destroyed first. The lambda holds its own copy of the
        // path and does not touch the dialog.
        QMetaObject::invokeMethod(
            context, [done = std::move(done), path = m_path] { done(path); }, Qt::QueuedConnection);
    }
    QString m_path;
    QStringList& m_proposals;
};

// True for every state but loading, so a note counts as well as a shown file: callers check the
// state itself afterwards. A null viewer counts as not settled, which lets it be polled before a
// viewer exists.
bool settled(const FileViewerWidget* viewer) {
    return viewer && viewer->state() != FileViewerWidget::State::loading;
}

// Compared whole, line break included.
const QString kNote = QStringLiteral("Keine Vorschau verfügbar.\nDatei kann heruntergeladen werden.");

// The values are picked for their edges. 00:30 UTC plus two hours of summer time and 01:30 UTC
// plus one hour of winter time both give 02:30, while a fixed offset would show them an hour
// apart. The blanks around the second user name have to be gone in the panel.
DocumentModel documentRecord() {
    DocumentModel doc;
    doc.id = kDocument;
    doc.ext = QStringLiteral("pdf");
    doc.createdAt = QStringLiteral("2024-10-27T00:30:00.000Z");
    doc.changedAt = QStringLiteral("2024-10-27T01:30:00.000Z");
    doc.createdUserName = QStringLiteral("Anna Keller");
    doc.changedUserName = QStringLiteral(" Beat Meier ");
    return doc;
}

// Keeps the order of the rows, so comparing the list checks the order along with the texts.
QStringList rowValues(const DocumentInfoPanel& panel) {
    QStringList values;
    for (const InfoRow* row : panel.rows())
        values << row->valueText();
    return values;
}

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data is run first and fills the table
// for the slot of the same name, which then runs once for each row.
class TestDocumentPreview : public QObject {
    Q_OBJECT

private slots:
    // Frame and viewer are chosen separately, so the table states both: mediaFrame for the frame
    // around the preview, shows for what ends up inside it.
    void frameAndViewerByContentType_data() {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("mediaFrame");
        QTest::addColumn<QString>("shows"); // image, pdf or note
        QTest::newRow("png") << "image/png"
                             << "/files/picture" << true << "image";
        // The capital letter makes the two choices differ: the type no longer gets the media
        // frame, yet the viewer still shows an image.
        QTest::newRow("capital Image: page, still the image") << "Image/png"
                                                              << "/files/picture" << false << "image";
        QTest::newRow("video: media frame, no viewer") << "video/mp4"
                                                       << "/files/picture" << true << "note";
        QTest::newRow("pdf") << "application/pdf"
                             << "/files/doc" << false << "pdf";
        // The content type says nothing useful here, so the ending of the address decides,
        // whatever its case.
        QTest::newRow("address ending .PDF") << "application/octet-stream"
                                             << "/files/doc.PDF" << false << "pdf";
        // The address does serve a PDF, but the content type given is text and the path has no
        // ending. The viewer settles on the note without asking the server what is there.
        QTest::newRow("text") << "text/plain"
                              << "/files/doc" << false << "note";
    }

    void frameAndViewerByContentType() {
        QFETCH(QString, contentType);
        QFETCH(QString, path);
        QFETCH(bool, mediaFrame);
        QFETCH(QString, shows);
        PreviewFixture f;
        std::unique_ptr<PreviewFrame> frame(
            PreviewByType::make(f.scope, {.address = f.address(path), .contentType = contentType}));
        frame->resize(400, 500);
        frame->show();
        // Checked as a pair, so a frame that is neither of the two kinds fails as well as the
        // wrong one.
        QCOMPARE(qobject_cast<MediaPreview*>(frame.get()) != nullptr, mediaFrame);
        QCOMPARE(qobject_cast<A4DocumentPreview*>(frame.get()) != nullptr, !mediaFrame);
        FileViewerWidget* viewer = frame->viewer();
        QTRY_VERIFY(settled(viewer));
        // In a build without a PDF viewer the PDF rows are expected to end like the text row, with
        // the note and without any request, so the test still passes there.
        if (shows == u"note" || (shows == u"pdf" && !PdfPreview::available())) {
            QCOMPARE(viewer->state(), FileViewerWidget::State::note);
            QCOMPARE(viewer->noteText(), kNote);
            // Nothing to download from without a tenant.
            QVERIFY(!viewer->downloadButton());
            QVERIFY(f.rest.requests().isEmpty());
            return;
        }
        QCOMPARE(viewer->state(), FileViewerWidget::State::shown);
        // Showing a file has to cost exactly one request; a second one would mean it was loaded
        // twice.
        QCOMPARE(f.rest.requestsTo(path).size(), 1);
        if (shows == u"image") {
            QVERIFY(viewer->imageView());
            QCOMPARE(viewer->imageView()->imageSize(), QSize(64, 48));
            return;
        }
        QVERIFY(viewer->pdfView());
#ifdef ORV_TEST_SEES_PDF
        auto* pdf = viewer->pdfView()->findChild<QPdfView*>();
        QVERIFY(pdf && pdf->document());
        // Polled, since the viewer counts as shown without the page count having been looked at
        // yet.
        QTRY_COMPARE(pdf->document()->pageCount(), 1);
#endif
    }

    void imageZoomStaysWithinItsRange() {
        PreviewFixture f;
        FileViewerWidget viewer(f.scope, f.address(QStringLiteral("/files/picture")),
                                QStringLiteral("image/png"));
        viewer.resize(300, 300);
        viewer.show();
        // The view exists only once the picture has arrived, so the reference below may be taken
        // only after this wait.
        QTRY_VERIFY(viewer.imageView());
        ImagePanZoomView& view = *viewer.imageView();
        // Wheel notches zoom in until the top...
        for (int i = 0; i < 40; ++i) {
            // An angle delta of 120 is one notch of an ordinary wheel. The event goes to the
            // viewport, where a scroll area receives its wheel events; forty of them have to be
            // enough to reach the upper limit.
            QWheelEvent wheel(QPointF(150, 150), view.mapToGlobal(QPointF(150, 150)), {}, QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view.viewport(), &wheel);
        }
        QCOMPARE(view.zoom(), ImagePanZoomView::maxZoom);
        // The zoom the view reports and the scale it paints with are checked separately, as one
        // could be limited without the other.
        QCOMPARE(view.transform().m11(), 5.0);
        // ... and out until the bottom.
        view.zoomBy(0.001);
        QCOMPARE(view.zoom(), ImagePanZoomView::minZoom);
        QCOMPARE(view.transform().m11(), 0.5);
    }

    // The rows hold only a kind, because the ports are known first when the servers run; the test
    // builds the address from it.
    void addressesElsewhereFetchNothing_data() {
        QTest::addColumn<QString>("kind"); // how the address differs from the REST server
        QTest::newRow("other port") << "port";
        QTest::newRow("other host name") << "host";
        QTest::newRow("other scheme") << "scheme";
        QTest::newRow("relative") << "relative";
        QTest::newRow("user info") << "user";
    }

    void addressesElsewhereFetchNothing() {
        QFETCH(QString, kind);
        PreviewFixture f;
        // Offers a picture under the same path, so a fetch from the wrong port would succeed and
        // leave a trace in its list of requests.
        TestHttpServer other;
        QVERIFY(other.listen());
        other.route("GET", QStringLiteral("/files/picture"), [](const HttpRequest&) {
            return HttpReply{.body = pngBytes({8, 8}), .contentType = "image/png"};
        });
        const QString path = QStringLiteral("/files/picture");
        QString address;
        // Apart from the other port and the relative path, these addresses point at the very port
        // of the fixture's server. A fetch that reached it would show in its request count, so the
        // check at the end covers them too.
        if (kind == u"port")
            address = other.baseUrl() + path;
        else if (kind == u"host")
            address = QStringLiteral("http://127.0.0.1:%1%2").arg(f.rest.port()).arg(path);
        else if (kind == u"scheme")
            address = QStringLiteral("https://localhost:%1%2").arg(f.rest.port()).arg(path);
        else if (kind == u"user")
            address = QStringLiteral("http://someone@localhost:%1%2").arg(f.rest.port()).arg(path);
        else
            address = path;
        FileViewerWidget viewer(f.scope, address, QStringLiteral("image/png"));
        // Checked without running the event loop: the address is turned down while the viewer is
        // being constructed, not after a failed load.
        QCOMPARE(viewer.state(), FileViewerWidget::State::note);
        QCOMPARE(viewer.noteText(), kNote);
        // Whatever might still be under way has had its chance to arrive.
        FileViewerWidget control(f.scope, f.address(path), QStringLiteral("image/png"));
        QTRY_VERIFY(settled(&control));
        QVERIFY(other.requests().isEmpty());
        // The one request is the control's own. A second would have come from the viewer that
        // should not fetch.
        QCOMPARE(f.rest.requests().size(), 1);
    }

    void noPreviewOffersTheDownload() {
        PreviewFixture f;
        QTemporaryDir target;
        // The path lies in an empty temporary folder, so the file appearing there later can only
        // come from the download.
        const QString chosen = target.filePath(QStringLiteral("Bericht.txt"));
        QStringList proposals;
        f.scope.overrideWith(documentSaveDialogProvider,
                             [&](AppScope&) { return std::make_unique<ChosenPath>(chosen, proposals); });
        // The document operations' store and scratch space in the test's
        // folder.
        QTemporaryDir store;
        f.scope.overrideWith(localDocumentManagerProvider, [&store](AppScope&) {
            LocalDocumentStoreConfig config;
            // Points the store at a temporary folder, which keeps the test away from the user's
            // own documents and removes what it wrote.
            config.applicationSupportRoot = store.path();
            config.testServer = true;
            config.userId = []() -> std::optional<int> { return 1; };
            return std::make_unique<LocalDocumentManager>(std::move(config));
        });
        f.scope.overrideWith(documentActionsSettingsProvider, [&store](AppScope&) {
            return std::make_unique<DocumentActionsSettings>(
                DocumentActionsSettings{store.filePath(QStringLiteral("scratch"))});
        });
        // The download asks for its own kind of ticket, apart from the preview's, so servePreview
        // would not answer it.
        f.gateway.reply(communicator::DOC_QUERY_DOWNLOAD_TICKET,
                        Reply::answer(DocumentFixture::ticket("/files/doc")));
        // The text content type leads to the note, and the tenant makes the button available: the
        // same note without a tenant has none, as the test by content type checks.
        DocumentPreviewContent pane(f.scope,
                                    {.address = f.address(QStringLiteral("/files/doc")),
                                     .subject = {.documentId = kDocument,
                                                 .extension = QStringLiteral("txt"),
                                                 .contentType = QStringLiteral("text/plain")},
                                     .tenantId = kTenant},
                                    DocumentPreviewMode::large, {});
        pane.resize(800, 600);
        pane.show();
        FileViewerWidget* viewer = pane.viewer();
        QVERIFY(viewer);
        QCOMPARE(viewer->state(), FileViewerWidget::State::note);
        QPushButton* download = viewer->downloadButton();
        QVERIFY(download && download->isVisible());
        QCOMPARE(download->text(), QStringLiteral("Herunterladen"));
        // The preview itself fetched nothing; the download fetches the file.
        QVERIFY(f.rest.requests().isEmpty());
        // Sets off the whole chain: the ticket from the gateway, the file from the REST server,
        // and the path from the replaced dialog.
        download->click();
        QTRY_VERIFY(QFile::exists(chosen));
        QCOMPARE(proposals.size(), 1);
        // The proposed name takes the subject's extension, although the bytes served are those of
        // a PDF.
        QVERIFY(proposals.first().endsWith(QStringLiteral(".txt")));
        QFile saved(chosen);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), devserver::samplePdf(QStringLiteral("Protokoll")));
    }

    void logLinesOmitTheTicket() {
        PreviewFixture f;
        // Has to exist before the viewer, as the first expected line is written when the viewer is
        // created.
        LogRecorder log;
        const QString base = f.address(QStringLiteral("/files/picture"));
        {
            // The address carries a ticket, a further parameter and a fragment. The picture still
            // has to load with them, while the log lines looked for below are built from the
            // address without them.
            FileViewerWidget viewer(f.scope, base + QStringLiteral("?ticket=s3cr3t&track=dev#page=2"),
                                    QStringLiteral("image/png"));
            QTRY_VERIFY(settled(&viewer));
            QCOMPARE(viewer.state(), FileViewerWidget::State::shown);
        }
        // Counted after the block has ended, because the second line is written only when the
        // viewer is destroyed.
        QCOMPARE(log.count(LogLevel::debug, QStringLiteral("FileViewer init ") + base), 1);
        QCOMPARE(log.count(LogLevel::debug, QStringLiteral("FileViewer dispose ") + base), 1);
        QVERIFY(!log.everything().contains(QStringLiteral("s3cr3t")));
    }

    void aNewAddressCancelsTheOldDownload() {
        PreviewFixture f;
        // Holding the reply keeps the first download open, so there is something left to cancel
        // when the viewer is replaced.
        f.rest.setHoldReplies(QStringLiteral("/files/doc"), true);
        auto viewer = std::make_unique<FileViewerWidget>(f.scope, f.address(QStringLiteral("/files/doc")),
                                                         QStringLiteral("application/pdf"));
        // Without a PDF viewer no request is made for this address, and the wait for a held reply
        // below could never succeed.
        if (!PdfPreview::available())
            QSKIP("this build has no PDF viewer");
        QTRY_COMPARE(f.rest.heldCount(), 1);
        QNetworkAccessManager& network = f.network;
        int aborted = 0;
        // Running replies are children of their network manager. They are collected before the
        // replacement, so only the old download is watched and not the new viewer's.
        for (QNetworkReply* reply : network.findChildren<QNetworkReply*>())
            connect(reply, &QNetworkReply::errorOccurred, this, [&aborted](QNetworkReply::NetworkError e) {
                aborted += e == QNetworkReply::OperationCanceledError;
            });
        // The new viewer is constructed before the assignment destroys the old one, so for a
        // moment both exist. The old download has to be cancelled by that destruction, and the new
        // one must not suffer from it.
        viewer = std::make_unique<FileViewerWidget>(f.scope, f.address(QStringLiteral("/files/picture")),
                                                    QStringLiteral("image/png"));
        QTRY_COMPARE(aborted, 1);
        QTRY_VERIFY(settled(viewer.get()));
        QCOMPARE(viewer->state(), FileViewerWidget::State::shown);
    }

    // The middle row leaves 260 for the information: 600 minus 260 is 340. By the same reckoning
    // 300 would leave 40 and 1000 would leave 740, so the limits of 180 and 460 apply instead.
    void detailsPreviewHeightFollowsTheSpace_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("previewHeight");
        QTest::newRow("300: the least") << 300 << 180;
        QTest::newRow("600: minus the information") << 600 << 340;
        QTest::newRow("1000: the most") << 1000 << 460;
    }

    void detailsPreviewHeightFollowsTheSpace() {
        QFETCH(int, height);
        QFETCH(int, previewHeight);
        PreviewFixture f;
        FinderLikeDocumentLayout layout(
            f.scope,
            {.address = f.address(QStringLiteral("/files/doc")),
             .subject = {.documentId = kDocument, .contentType = QStringLiteral("application/pdf")}});
        layout.resize(800, height);
        layout.show();
        // The geometry is read only once the window is exposed, when the layout has been applied.
        QVERIFY(QTest::qWaitForWindowExposed(&layout));
        PreviewFrame* preview = layout.preview();
        QCOMPARE(preview->height(), previewHeight);
        QCOMPARE(preview->frameRect().height(), previewHeight);
        // An A4 page, never wider than the column's preview.
        QVERIFY(preview->frameRect().width() <= 360);
        // The width follows from the height and is cut to a whole number, not rounded. With A4's
        // 210 to 297, a height of 460 gives 325, which stays under the 360 allowed.
        QCOMPARE(preview->frameRect().width(), int(previewHeight * DocumentPreviewRules::a4Ratio));
    }

    // The two rows sit on either side of the limit: 600 still counts as narrow. A narrow page
    // carries the buttons in its app bar instead, which has a test of its own.
    void modeButtonsOfThePaneNeedAWideWindow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("buttons");
        QTest::newRow("600") << 600 << false;
        QTest::newRow("601") << 601 << true;
    }

    void modeButtonsOfThePaneNeedAWideWindow() {
        QFETCH(int, width);
        QFETCH(bool, buttons);
        PreviewFixture f;
        QList<DocumentPreviewMode> asked;
        DocumentPreviewContent pane(
            f.scope,
            {.address = f.address(QStringLiteral("/files/picture")),
             .subject = {.documentId = kDocument, .contentType = QStringLiteral("image/png")}},
            DocumentPreviewMode::details, [&asked](DocumentPreviewMode mode) { asked << mode; });
        pane.resize(width, 500);
        pane.show();
        QCOMPARE(pane.showsModeButtons(), buttons);
        QVERIFY(pane.detailsLayout());
        // The checks below are for the buttons, which the narrow pane does not show.
        if (!buttons)
            return;
        QVERIFY(pane.detailsButton()->isSelected());
        QVERIFY(!pane.largeButton()->isSelected());
        QCOMPARE(pane.largeButton()->toolTip(), QStringLiteral("Große Vorschau"));
        QCOMPARE(pane.detailsButton()->toolTip(), QStringLiteral("Details anzeigen"));
        pane.largeButton()->click();
        QCOMPARE(asked, QList<DocumentPreviewMode>{DocumentPreviewMode::large});
    }

    void infoPanelRows() {
        PreviewFixture f;
        // The extension is left empty on purpose, while the record names one: the file type row
        // has to read "-", so it follows the subject's extension and not the record's.
        DocumentInfoPanel panel({.documentId = kDocument,
                                 .extension = QString(),
                                 .contentType = QStringLiteral("application/pdf"),
                                 .document = documentRecord()});
        panel.show();
        QCOMPARE(panel.headingText(), QStringLiteral("Informationen"));
        QStringList labels;
        for (const InfoRow* row : panel.rows())
            labels << row->label();
        // Fixes the order too: the values below and the search for the copy button go by position.
        QCOMPARE(labels, (QStringList{"Dokument-ID", "Dateityp", "Content-Type", "Erstellt", "Geändert",
                                      "Besitzer", "Geändert von"}));
        // Both instants read 02:30 in Zurich: before and after the clocks
        // went back that night.
        QCOMPARE(rowValues(panel), (QStringList{"31", "-", "application/pdf", "27.10.2024 02:30",
                                                "27.10.2024 02:30", "Anna Keller", "Beat Meier"}));
        // Only the id can be copied, and the copy is the id.
        for (int i = 1; i < panel.rows().size(); ++i)
            QVERIFY(!panel.rows()[i]->copyButton());
        QToolButton* copy = panel.rows()[0]->copyButton();
        QVERIFY(copy);
        QCOMPARE(copy->toolTip(), QStringLiteral("Kopieren"));
        // Emptied first, so that text left over from elsewhere cannot pass for the copied id.
        QGuiApplication::clipboard()->clear();
        copy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("31"));
    }

    void pageGoneWithinTheWaitAsksNothing() {
        PreviewFixture f;
        // Replaces the fixture's one millisecond by the default wait, so the page can be destroyed
        // before the wait is over.
        f.scope.overrideWith(documentPreviewTimingProvider,
                             [](AppScope&) { return std::make_unique<DocumentPreviewTiming>(); });
        // An answer is ready all the same, so a request made by mistake would run through normally
        // and be found in the record.
        f.servePreview(QStringLiteral("/files/doc"));
        Tenant tenant(kTenant);
        {
            DocumentsMain page(f.scope, tenant,
                               {.documentId = kDocument, .contentType = QStringLiteral("application/pdf")});
            page.show();
            // No event loop has run since the page was shown, so it is still waiting when the
            // block ends and destroys it.
            QVERIFY(page.isLoading());
        }
        // The holder, and with it its wait, is gone: nothing can ask later.
        QTRY_VERIFY(!f.scope.contains(documentPreviewUrlProvider, DocumentKey{kDocument, kTenant}));
        QVERIFY(f.requestsOf(communicator::DOC_QUERY_PREVIEW_TICKET).empty());
    }

    void pageWithoutTenantOrAddress() {
        PreviewFixture f;
        // Fails the first request only. The standing answer set further down then serves the
        // retry.
        f.gateway.replyOnce(communicator::DOC_QUERY_PREVIEW_TICKET,
                            Reply::errorEnvelope(communicator::DATA_NOT_FOUND, "Dokument nicht gefunden"));
        Tenant tenant(std::nullopt);
        DocumentsMain page(f.scope, tenant,
                           {.documentId = kDocument, .contentType = QStringLiteral("application/pdf")});
        page.resize(900, 700);
        page.show();
        // With no tenant there is nobody to ask for yet. The page has to show this as loading and
        // not as a failure.
        QVERIFY(page.isLoading());
        // The tenant arriving is what starts the request; the page is not rebuilt for it.
        tenant.set(kTenant);
        QTRY_VERIFY(!page.isLoading());
        QVERIFY(!page.content());
        QVERIFY(page.errorView()->isVisible());
        QCOMPARE(page.errorView()->titleText(), QStringLiteral("Vorschau nicht verfügbar"));
        // The server's why, and "Erneut versuchen" asks again.
        QCOMPARE(page.errorView()->messageText(),
                 QStringLiteral("Das Dokument konnte nicht geladen werden.\nDokument nicht gefunden"));
        auto* failure = page.errorView()->findChild<FailedLoadView*>();
        QVERIFY(failure && failure->retryButton()->isVisible());
        QCOMPARE(failure->retryButton()->text(), QStringLiteral("Erneut versuchen"));
        // Set before the click, so that the retry finds an answer that succeeds.
        f.servePreview(QStringLiteral("/files/doc"));
        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(page.content());
        QVERIFY(!page.errorView()->isVisible());
    }

    // A preview shown stays while its address is asked again (the scope
    // made a new repository), and a failed renewal is said above it, where
    // "Erneut versuchen" asks again.
    void aPreviewShownStaysWhileItsAddressIsAskedAgain() {
        PreviewFixture f;
        Tenant tenant(kTenant);
        const std::unique_ptr<DocumentsMain> shownPage = f.shownPdfPage(tenant, {900, 700});
        DocumentsMain& page = *shownPage;
        // Turns null if the pane is deleted. Comparing it with the page's content later proves
        // that the same widget stayed, not that an equal one was built.
        const QPointer<DocumentPreviewContent> shown = page.content();
        const auto asked = [&f] { return f.requestsOf(communicator::DOC_QUERY_PREVIEW_TICKET).size(); };
        QCOMPARE(asked(), size_t(1));

        f.gateway.replyOnce(communicator::DOC_QUERY_PREVIEW_TICKET,
                            Reply::errorEnvelope(communicator::DATA_NOT_FOUND, "Dokument nicht gefunden"));
        // Drops the repository, and the read makes the scope build it again at once. The two
        // checks that follow run before any answer can arrive, so they catch a page that falls
        // back to loading or rebuilds its content meanwhile.
        f.scope.invalidate(documentRepositoryProvider);
        f.scope.read(documentRepositoryProvider);
        QVERIFY(!page.isLoading());
        QCOMPARE(page.content(), shown.data());
        QTRY_COMPARE(asked(), size_t(2));
        QTRY_VERIFY(!page.loadState()->failureText().isEmpty());
        // Beside the shown preview the two sentences stand on one line; the error view that fills
        // the page breaks the line between them.
        QCOMPARE(page.loadState()->failureText(),
                 QStringLiteral("Das Dokument konnte nicht geladen werden. Dokument nicht gefunden"));
        QVERIFY(shown && shown->isVisible());
        QVERIFY(!page.errorView()->isVisible());

        QPushButton* retry = page.loadState()->failureLine()->retryButton();
        QVERIFY(retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        QVERIFY(!page.isLoading());
        QVERIFY(page.content() && page.content()->isVisible());
        // The single failure is used up by now, so the third request gets the standing answer from
        // shownPdfPage and the failure line has to clear.
        QTRY_COMPARE(asked(), size_t(3));
        QTRY_VERIFY(page.loadState()->failureText().isEmpty() && page.content() &&
                    page.content()->isVisible());
    }

    // The page stays while the switch to another tenant routes away from
    // it: its document id names another document (or none) there, so the
    // page asks nothing in that tenant, and shows its own again on return.
    void pageAsksNothingInAnotherTenant() {
        PreviewFixture f;
        f.servePreview(QStringLiteral("/files/doc"));
        // Needs only to differ from the page's own tenant.
        constexpr int kOther = kTenant + 6;
        Tenant tenant(kTenant);
        DocumentsMain page(f.scope, tenant,
                           {.documentId = kDocument, .contentType = QStringLiteral("application/pdf")});
        page.resize(900, 700);
        page.show();
        QTRY_VERIFY(page.content());
        QCOMPARE(f.requestsOf(communicator::DOC_QUERY_PREVIEW_TICKET).size(), size_t(1));

        // The content has to go at once, as the checks below run without the event loop: nothing
        // of the first tenant may stay on view in the second.
        tenant.set(kOther);
        QVERIFY(page.isLoading());
        QVERIFY(!page.content());
        // Past the preview's short wait, and once more for its answer.
        QTest::qWait(50);
        QVERIFY(TestGateway::settle([&] { return f.gateway.openCalls(); }));
        QVERIFY(!f.scope.contains(documentPreviewUrlProvider, DocumentKey{kDocument, kOther}));
        // Looks at every recorded request and not just the ticket queries, so no other call may
        // have gone out under the second tenant either.
        for (const RecordedRequest& r : f.gateway.requests())
            QCOMPARE(r.header("tenant-id"), std::optional<std::string>(std::to_string(kTenant)));

        tenant.set(kTenant);
        QTRY_VERIFY(page.content());
        // Makes sure the content that came back belongs to the page's own tenant.
        QCOMPARE(page.content()->source().tenantId, kTenant);
    }

    // A document opened from the list brings its record along; one opened by its id alone does
    // not. The page has to work with both.
    void pageUsesThePassedRecordOutsideTheList_data() {
        QTest::addColumn<bool>("passed");
        QTest::newRow("record passed") << true;
        QTest::newRow("nothing passed") << false;
    }

    void pageUsesThePassedRecordOutsideTheList() {
        QFETCH(bool, passed);
        PreviewFixture f;
        f.servePreview(QStringLiteral("/files/doc"));
        Tenant tenant(kTenant);
        DocumentsMain page(f.scope, tenant,
                           {.documentId = kDocument,
                            .extension = QStringLiteral("pdf"),
                            .contentType = QStringLiteral("application/pdf"),
                            .document = passed ? std::optional(documentRecord()) : std::nullopt});
        page.resize(900, 700);
        page.show();
        QTRY_VERIFY(page.content());
        FinderLikeDocumentLayout* details = page.content()->detailsLayout();
        QVERIFY(details);
        const QStringList values = rowValues(*details->infoPanel());
        // These three come from the id, extension and content type passed to the page, so they are
        // the same with and without a record.
        QCOMPARE(values.mid(0, 3), (QStringList{"31", "pdf", "application/pdf"}));
        const QStringList fromRecord =
            passed ? QStringList{"27.10.2024 02:30", "27.10.2024 02:30", "Anna Keller", "Beat Meier"}
                   : QStringList{"-", "-", "-", "-"};
        // The remaining four rows can be filled only from the record; without one each shows a
        // dash and none is left out.
        QCOMPARE(values.mid(3), fromRecord);
        // The preview loads from the id all the same.
        QTRY_VERIFY(settled(page.content()->viewer()));
        QCOMPARE(page.content()->viewer()->state(), FileViewerWidget::State::shown);
    }

    void narrowPageCarriesTheModeButtons() {
        PreviewFixture f;
        Tenant tenant(kTenant);
        // 600 is the widest size that still counts as narrow, so the resize by one pixel further
        // down crosses the limit.
        const std::unique_ptr<DocumentsMain> shownPage = f.shownPdfPage(tenant, {600, 700});
        DocumentsMain& page = *shownPage;
        QVERIFY(page.showsAppBar());
        QCOMPARE(page.appBarTitle(), QStringLiteral("Dokumentvorschau"));
        QCOMPARE(page.appBarLargeButton()->toolTip(), QStringLiteral("Große Vorschau"));
        QCOMPARE(page.appBarDetailsButton()->toolTip(), QStringLiteral("Details anzeigen"));
        QVERIFY(page.appBarDetailsButton()->isSelected());
        QVERIFY(!page.content()->showsModeButtons());

        // The mode in force: nothing is rebuilt.
        QPointer<FileViewerWidget> viewer = page.content()->viewer();
        QVERIFY(viewer);
        page.appBarDetailsButton()->click();
        QCOMPARE(page.content()->viewer(), viewer.data());
        QCOMPARE(page.mode(), DocumentPreviewMode::details);

        page.appBarLargeButton()->click();
        QCOMPARE(page.mode(), DocumentPreviewMode::large);
        // Checked straight after the click, so the old viewer has to be destroyed during the
        // change and not at some later turn of the event loop.
        QVERIFY(!viewer);
        QVERIFY(page.appBarLargeButton()->isSelected());
        QVERIFY(!page.appBarDetailsButton()->isSelected());
        QVERIFY(!page.content()->detailsLayout());
        QVERIFY(page.content()->viewer());
        QTRY_VERIFY(settled(page.content()->viewer()));
        keepScreenshot(page.grab().toImage(), QStringLiteral("document_preview_narrow_large.png"));

        // One pixel wider: the pane alone, with its own buttons in the mode.
        page.resize(601, 700);
        QVERIFY(!page.showsAppBar());
        QVERIFY(page.content()->showsModeButtons());
        // The mode chosen in the app bar has to carry over to the pane's own buttons when the page
        // widens.
        QVERIFY(page.content()->largeButton()->isSelected());
        page.content()->detailsButton()->click();
        // Pressing the pane's button changes the mode of the page, which then gives its content
        // the other layout.
        QCOMPARE(page.mode(), DocumentPreviewMode::details);
        QVERIFY(page.content()->detailsLayout());
    }

    void detailsScreenWithAPdf() {
        PreviewFixture f;
        f.servePreview(QStringLiteral("/files/doc"));
        Tenant tenant(kTenant);
        DocumentsMain page(f.scope, tenant,
                           {.documentId = kDocument,
                            .extension = QStringLiteral("pdf"),
                            .contentType = QStringLiteral("application/pdf"),
                            .document = documentRecord()});
        page.resize(900, 760);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(page.content() && settled(page.content()->viewer()));
        // Lets pending layout and paint events run before the picture is taken.
        QTest::qWait(0);
        FinderLikeDocumentLayout* details = page.content()->detailsLayout();
        QVERIFY(details);
        PreviewFrame* frame = details->preview();
        QVERIFY(qobject_cast<A4DocumentPreview*>(frame));
        const QImage shot = page.grab().toImage();
        keepScreenshot(shot, QStringLiteral("document_preview_details.png"));

        // The page: A4 proportions, 460 high at this height, white paper.
        const QRect paper(frame->mapTo(&page, frame->frameRect().topLeft()), frame->frameRect().size());
        QCOMPARE(paper.height(), 460);
        QCOMPARE(paper.width(), int(460 * DocumentPreviewRules::a4Ratio));
        QVERIFY(hasColorIn(shot, QRect(paper.center(), QSize(4, 4)), Qt::white, 4));

        // The information below the page, every row visible.
        DocumentInfoPanel* info = details->infoPanel();
        QVERIFY(info->isVisible());
        QCOMPARE(info->rows().size(), 7);
        const int infoTop = info->mapTo(&page, QPoint(0, 0)).y();
        // QRect::bottom() is the last row inside the rectangle, so for paper from 0 to 459 the
        // information may start at 475 at the earliest, which leaves 15 free rows.
        QVERIFY(infoTop >= paper.bottom() + 16);
        for (const InfoRow* row : info->rows()) {
            QVERIFY(row->isVisible());
            // Takes the lower edge of each row, so a row that is cut off at the bottom fails
            // although it counts as visible.
            QVERIFY(row->mapTo(&page, QPoint(0, row->height())).y() <= page.height());
        }

#ifdef ORV_TEST_SEES_PDF
        // Fitted to the width, the page must not make the view show and
        // hide its scroll bar for ever: the loop kept the processor busy
        // and the page blank.
        auto* view = page.findChild<QPdfView*>();
        QVERIFY(view);
        // Counting starts only when the document is ready, so changes of the scroll bar during
        // loading are not held against the view.
        QTRY_COMPARE(view->document()->status(), QPdfDocument::Status::Ready);
        // Counts how often the scroll bar is shown or hidden. Returning false passes each event
        // on, so watching does not change what the view does.
        struct Toggles : QObject {
            int count = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
                    ++count;
                return false;
            }
        } toggles;
        view->verticalScrollBar()->installEventFilter(&toggles);
        // A fixed number of rounds ends even if the view keeps producing events, so endless
        // toggling shows up as a high count and not as a test that hangs. One change is allowed,
        // for the bar settling.
        for (int i = 0; i < 200; ++i)
            QCoreApplication::processEvents();
        QVERIFY2(toggles.count <= 1, qPrintable(QStringLiteral("%1 toggles").arg(toggles.count)));

        // The title drawn on the page: dark ink on the white paper.
        const QRect pageArea(view->viewport()->mapTo(&page, QPoint(0, 0)), view->viewport()->size());
        // Grabs a new picture at every try, because the page may be drawn some time after the
        // document is ready.
        QTRY_VERIFY(hasColorIn(page.grab().toImage(), pageArea, Qt::black, 120));
#endif
    }
};

// Stands inside the namespace, where the test class can be named without qualification.
ORV_TEST_MAIN(TestDocumentPreview)

} // namespace tst_document_preview

#include "tst_document_preview.moc"
