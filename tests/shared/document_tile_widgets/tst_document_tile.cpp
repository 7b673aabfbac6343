/*
 * Checks how a written file type becomes an icon and how a document tile puts that icon and its
 * title on screen. The first test takes spellings from a table and goes on to the image behind
 * each resulting icon, so a name without a resource fails as well. The second builds one tile
 * inside a shown host, checks its layout, compares a grab of it with the icon image pixel by pixel
 * and ends with a click. Both rest on FileTypeIcon::fromType, the second to fetch its reference
 * image.
 */
#include <QLabel>
#include <QtTest>

#include "core/widgets/elided_label.h"
#include "shared/controls/document_tile/file_type_icon.h"
#include "shared/controls/document_tile/widgets/document_tile.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_tile {

class TestDocumentTile : public QObject {
    Q_OBJECT

private slots:
    void iconByType_data();
    void iconByType();
    void showsTitleAndIcon();
};

// Dots, blanks and case drop out before the type is matched: ".DOCX " counts as docx and gives
// word.png. What remains has to match as a whole, so pdfx falls to file.png, as do an empty and a
// blank type.
void TestDocumentTile::iconByType_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("pdf") << "pdf"
                         << "pdf.png";
    QTest::newRow("dot, capitals, blank") << ".DOCX "
                                          << "word.png";
    QTest::newRow("doc") << "doc"
                         << "word.png";
    QTest::newRow("xls") << "xls"
                         << "excel.png";
    QTest::newRow("xlsx in capitals") << "XLSX"
                                      << "excel.png";
    QTest::newRow("csv") << "csv"
                         << "csv.png";
    QTest::newRow("jpg") << "jpg"
                         << "image.png";
    QTest::newRow("jpeg") << "jpeg"
                          << "image.png";
    QTest::newRow("png with dot") << ".png"
                                  << "image.png";
    QTest::newRow("gif") << " gif"
                         << "image.png";
    QTest::newRow("dots inside") << "d.o.c"
                                 << "word.png";
    QTest::newRow("tiff is no image here") << "tiff"
                                           << "file.png";
    QTest::newRow("txt") << "txt"
                         << "file.png";
    QTest::newRow("pdf inside a longer type") << "pdfx"
                                              << "file.png";
    QTest::newRow("empty") << ""
                           << "file.png";
    QTest::newRow("blanks only") << "  "
                                 << "file.png";
}

void TestDocumentTile::iconByType() {
    QFETCH(QString, type);
    QFETCH(QString, name);
    const FileTypeIcon icon = FileTypeIcon::fromType(type);
    QCOMPARE(icon.name, name);
    // Every name has its image, 24 px square and not blank.
    const QImage image(icon.resourcePath());
    // A path with no image behind it loads as a null QImage of size 0 x 0 and fails here, before a
    // pixel is read.
    QCOMPARE(image.size(), QSize(24, 24));
    QVERIFY(image.pixelColor(12, 12).alpha() > 0);
    QCOMPARE(QImage(icon.resourcePath().replace(".png", "@2x.png")).size(), QSize(48, 48));
}

void TestDocumentTile::showsTitleAndIcon() {
    int taps = 0;
    QWidget host;
    host.resize(360, 80);
    auto* tile = new DocumentTile({.title = QStringLiteral("Jahresbericht.docx"),
                                   .subtitle = QStringLiteral("Entwurf"),
                                   .fileType = QStringLiteral(".DOCX "),
                                   .onTap = [&] { ++taps; }},
                                  &host);
    tile->setGeometry(0, 0, 360, 80);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    QCOMPARE(tile->titleLabel()->text(), QStringLiteral("Jahresbericht.docx"));
    QVERIFY(tile->subtitleLabel());
    auto* leading = qobject_cast<QLabel*>(tile->leadingWidget());
    QVERIFY(leading);
    QCOMPARE(leading->size(), QSize(24, 24));
    // Not dense: 10 px above, moved down 2 to the title's first line.
    QCOMPARE(leading->pos(), QPoint(12, 12));
    // Left padding, icon and gap: the title starts at x = 48.
    QCOMPARE(tile->titleLabel()->x(), 12 + 24 + 12);

    const QImage shot = tile->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The icon as drawn: every opaque pixel of the word image shows unchanged.
    QImage word(FileTypeIcon::fromType(u"docx").resourcePath());
    word = word.convertToFormat(QImage::Format_ARGB32);
    // Counted so that an image without opaque pixels cannot pass by comparing nothing.
    // Half-transparent pixels are left out because they blend with the row behind them.
    int opaque = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const QColor c = word.pixelColor(x, y);
            if (c.alpha() == 255) {
                ++opaque;
                QCOMPARE(shot.pixelColor(leading->x() + x, leading->y() + y), c);
            }
        }
    }
    QVERIFY(opaque > 100);
    // The title is drawn: its box holds pixels unlike the row's background.
    const QRect title = tile->titleLabel()->geometry();
    // The lower right corner of the label serves as background, so the title must be short enough
    // to leave it free.
    const QColor background = shot.pixelColor(title.right(), title.bottom());
    int inked = 0;
    for (int y = title.top(); y <= title.bottom(); ++y) {
        for (int x = title.left(); x < title.left() + 60; ++x)
            inked += shot.pixelColor(x, y) != background;
    }
    QVERIFY2(inked > 20, qPrintable(QString::number(inked)));

    // Sent straight to the tile, at a point right of the icon and inside its 360 x 80 area.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(200, 30));
    QCOMPARE(taps, 1);
}

ORV_TEST_MAIN(TestDocumentTile)

} // namespace tst_document_tile

#include "tst_document_tile.moc"
