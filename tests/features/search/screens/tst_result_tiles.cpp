/*
 * Builds result tiles from hits and checks what they show: title, subtitle, leading icon, tap and
 * selection tint. The small factories fill a summary model and pass it through the hit's own
 * fromModel, so the mapping is tested along with the tile. ResultTileBuilder then picks the tile
 * class, and the tests read its labels or grab its pixels. The last test draws the same kinds of
 * hit through ResultTileDelegate in a list view and holds the rows to the height of the widgets.
 * Dates depend on the application zone, which has to be initialized before the first tile is
 * built.
 */
#include <QLabel>
#include <QListView>
#include <QStandardItemModel>
#include <QtTest>

#include "core/l10n/app_locale.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_time.h"
#include "core/widgets/elided_label.h"
#include "features/search/models/result_person_model.h"
#include "features/search/presentation/search_tile/result_tile_delegate.h"
#include "features/search/presentation/search_tile/result_tiles.h"
#include "modules/document/models/result_document_model.h"
#include "modules/event/models/result_appointment_model.h"
#include "shared/controls/document_tile/file_type_icon.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_result_tiles {

namespace {

// A hit of a category no tile is made for.
class OtherHit : public ResultModel {
public:
    // Name and subtitle are the parts a test can vary; the identifiers are fixed, so two of these
    // hits differ in their texts but not in their identity.
    OtherHit(QString name, std::optional<QString> subtitle)
        : ResultModel(QStringLiteral("other:1"), QStringLiteral("1"), std::move(name), std::move(subtitle),
                      SearchCategory::all, SearchResultType::normal) {}
};

// An empty last name is passed on as it is, which lets a test see how the full name is joined
// without one.
ResultEntry person(std::optional<QDateTime> birthDate, QString last = QStringLiteral("Muster")) {
    PersonSummaryModel p;
    p.id = 4;
    p.firstName = QStringLiteral("Anna");
    p.lastName = std::move(last);
    p.birthDate = std::move(birthDate);
    return ResultPersonModel::fromModel(p);
}

// Name, extension and type go in untouched, blanks included, because trimming and the choice
// between extension and type are what the title test is about.
ResultEntry document(std::optional<QString> name, std::optional<QString> ext, std::optional<QString> type) {
    DocumentModel d;
    d.id = 8;
    d.name = std::move(name);
    d.ext = std::move(ext);
    d.type = std::move(type);
    return ResultDocumentModel::fromModel(d);
}

// A default-constructed start is allowed and stands for an appointment without dates.
ResultEntry appointment(QDateTime start, std::optional<QDateTime> end) {
    AppointmentSummaryModel a;
    a.appointmentId = 5;
    a.title = QStringLiteral("Probe");
    a.start = std::move(start);
    a.end = std::move(end);
    return ResultAppointmentModel::fromModel(a);
}

// A tile without a subtitle label and one whose label is empty both give an equal, empty string,
// so callers cannot tell the two apart.
QString subtitleOf(const ListTileRow* row) {
    return row->subtitleLabel() ? row->subtitleLabel()->text() : QString();
}

// The colour in the middle of the tile's left padding, where no text or
// icon is drawn.
QColor paddingColour(QWidget& widget) {
    // The grabbed image is in device pixels: on a display with ratio 2, x = 4 is 2 logical pixels
    // from the edge, while the row follows the image's own height.
    const QImage image = widget.grab().toImage();
    return image.pixelColor(4, image.height() / 2);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data fills the table for
// the test of the same name, which then runs once per row. The tests that build tiles create their
// own UiTestContext, so a language is set on the context of one row.
class TestResultTiles : public QObject {
    Q_OBJECT

private slots:
    // Qt Test skips the remaining tests when this check fails, so none of them computes dates
    // without a zone.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // A missing value, S(), and a blank one, S("  "), are different inputs here. An empty iconFor
    // stands for the generic icon.
    void documentTitles_data() {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("ext");
        QTest::addColumn<std::optional<QString>>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("iconFor");
        using S = std::optional<QString>;
        // The name already ends in ".pdf" when case is ignored, so nothing is appended and the
        // name's own spelling stays.
        QTest::newRow("ending kept, case ignored") << S("Bericht.PDF") << S("pdf") << S() << "Bericht.PDF"
                                                   << "pdf";
        QTest::newRow("extension added") << S("Bericht") << S("pdf") << S() << "Bericht.pdf"
                                         << "pdf";
        QTest::newRow("bare name") << S("Bericht") << S() << S() << "Bericht"
                                   << "";
        QTest::newRow("type when no extension") << S("Vorlage") << S() << S("docx") << "Vorlage.docx"
                                                << "docx";
        // The blanks around "xlsx" are trimmed before it is appended, and the type "template" is
        // not looked at.
        QTest::newRow("extension wins over type")
            << S("Brief") << S(" xlsx ") << S("template") << "Brief.xlsx"
            << "xlsx";
        // A blank extension still counts as given: it does not fall back to the type "pdf", so the
        // title stays "Brief" without an ending.
        QTest::newRow("blank extension is none") << S("Brief") << S("  ") << S("pdf") << "Brief"
                                                 << "";
        // The comparison includes the dot: "Berichtpdf" does not end in ".pdf" and becomes
        // "Berichtpdf.pdf".
        QTest::newRow("ending without its dot") << S("Berichtpdf") << S("pdf") << S() << "Berichtpdf.pdf"
                                                << "pdf";
        // The title takes any extension, known or not; only the icon falls back to the generic
        // one.
        QTest::newRow("unknown extension") << S("Daten") << S("zzz") << S() << "Daten.zzz"
                                           << "zzz";
        // The placeholder replaces the missing name first and then gets the extension like any
        // other name.
        QTest::newRow("no name") << S() << S("pdf") << S() << "Unbenanntes Dokument.pdf"
                                 << "pdf";
    }

    void documentTitles() {
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<QString>, ext);
        QFETCH(std::optional<QString>, type);
        QFETCH(QString, title);
        QFETCH(QString, iconFor);
        // Declared before the builder, so it is destroyed after it.
        UiTestContext ui;
        int taps = 0;
        // The lambda holds a reference to taps, which therefore has to outlive the builder.
        ResultTileBuilder builder({.result = document(name, ext, type), .onTap = [&] { ++taps; }});
        // The cast gives null for a plain ListTileRow, so this also checks that the hit got the
        // tile of its category.
        auto* tile = qobject_cast<DocumentResultTile*>(builder.tile());
        QVERIFY(tile);
        QCOMPARE(tile->titleLabel()->text(), title);
        // The file-type icon is the one of the kind (the generic one for an
        // unknown or empty kind).
        auto* icon = qobject_cast<QLabel*>(tile->leadingWidget());
        QVERIFY(icon);
        const QImage shown = icon->pixmap().toImage();
        // Rendered at the tile's own size and device pixel ratio, since the images would otherwise
        // differ in pixel size on a scaled display.
        const QImage expected =
            QIcon(FileTypeIcon::fromType(iconFor).resourcePath())
                .pixmap(QSize(DocumentTile::kIconSize, DocumentTile::kIconSize), tile->devicePixelRatioF())
                .toImage();
        // QImage treats images of different formats as unequal even when they look the same, so
        // both are brought to one format first.
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32),
                 expected.convertToFormat(QImage::Format_ARGB32));
        // The click goes to the middle of the tile, which needs a real size and a visible widget.
        // One click has to give exactly one tap.
        builder.resize(300, builder.sizeHint().height());
        builder.show();
        QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    // Day 5 and month 3 differ, so a swapped order shows. The languages also differ in padding:
    // French writes 05/03, Italian 5/3.
    void personBirthDateInEachLanguage_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("date");
        QTest::newRow("de") << AppLanguage::de << "5.3.2024";
        QTest::newRow("en") << AppLanguage::en << "3/5/2024";
        QTest::newRow("fr") << AppLanguage::fr << "05/03/2024";
        QTest::newRow("it") << AppLanguage::it << "5/3/2024";
    }

    void personBirthDateInEachLanguage() {
        QFETCH(AppLanguage, language);
        QFETCH(QString, date);
        UiTestContext ui;
        // The language is set before the tile is built, so its texts are formed in it from the
        // start.
        ui.scopes.scope().read(appLocaleProvider).set(language);
        // Midnight in the application zone is the evening before in UTC.
        const QDateTime birth = AppTime::dateTime(2024, 3, 5).toUTC();
        // The instant handed over lies on 4 March in UTC. A tile that formatted it without
        // converting to the application zone would be one day early.
        ResultTileBuilder withDate({.result = person(birth)});
        auto* tile = qobject_cast<PersonResultTile*>(withDate.tile());
        QVERIFY(tile);
        QCOMPARE(tile->titleLabel()->text(), QStringLiteral("Anna Muster"));
        QCOMPARE(subtitleOf(tile), date);
        QVERIFY(tile->leadingWidget());

        // With no birth date the subtitle is empty, and with no last name the title keeps the
        // blank between the two names: "Anna ".
        ResultTileBuilder without({.result = person(std::nullopt, QString())});
        QVERIFY(qobject_cast<PersonResultTile*>(without.tile()));
        QCOMPARE(subtitleOf(without.tile()), QString());
        QCOMPARE(without.tile()->titleLabel()->text(), QStringLiteral("Anna "));
    }

    void appointmentPeriod_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<std::optional<QDateTime>>("end");
        QTest::addColumn<QString>("period");
        // Given in UTC: the tile shows the application zone (summer time).
        const QDateTime start(QDate(2024, 5, 7), QTime(12, 0), Qt::UTC);
        // With two hours of summer time, 12:00 becomes 14:00 and 13:30 becomes 15:30 in the
        // expected texts.
        const QDateTime end(QDate(2024, 5, 7), QTime(13, 30), Qt::UTC);
        QTest::newRow("de") << AppLanguage::de << start << std::optional(end) << "7. Mai 14:00 – 15:30";
        QTest::newRow("fr") << AppLanguage::fr << start << std::optional(end) << "7. mai 14:00 – 15:30";
        QTest::newRow("no end") << AppLanguage::de << start << std::optional<QDateTime>() << "7. Mai 14:00";
        // The date is written for the start alone, so an end on 8 May reads the same as one on 7
        // May.
        QTest::newRow("end next day")
            << AppLanguage::de << start << std::optional(end.addDays(1)) << "7. Mai 14:00 – 15:30";
        // An invalid start gives an empty period instead of a text made from an invalid date.
        QTest::newRow("no dates") << AppLanguage::de << QDateTime() << std::optional<QDateTime>() << "";
    }

    void appointmentPeriod() {
        QFETCH(AppLanguage, language);
        QFETCH(QDateTime, start);
        QFETCH(std::optional<QDateTime>, end);
        QFETCH(QString, period);
        UiTestContext ui;
        ui.scopes.scope().read(appLocaleProvider).set(language);
        ResultTileBuilder builder({.result = appointment(start, end)});
        auto* tile = qobject_cast<AppointmentResultTile*>(builder.tile());
        QVERIFY(tile);
        QCOMPARE(tile->titleLabel()->text(), QStringLiteral("Probe"));
        QCOMPARE(subtitleOf(tile), period);
    }

    void otherCategoriesArePlainRows() {
        UiTestContext ui;
        // The second pair has neither name nor subtitle and must still give a row with an empty
        // title.
        for (const auto& [name, subtitle] : std::vector<std::pair<QString, std::optional<QString>>>{
                 {QStringLiteral("Notiz"), QStringLiteral("Zweite Zeile")}, {QString(), std::nullopt}}) {
            ResultTileBuilder builder({.result = std::make_shared<OtherHit>(name, subtitle)});
            ListTileRow* row = builder.tile();
            // The meta-object is compared because qobject_cast would also accept a tile derived
            // from ListTileRow.
            QCOMPARE(row->metaObject(), &ListTileRow::staticMetaObject);
            QCOMPARE(row->titleLabel()->text(), name);
            QCOMPARE(subtitleOf(row), subtitle.value_or(QString()));
            QVERIFY(!row->leadingWidget());
        }
    }

    void selectionTintsTheTile() {
        UiTestContext ui;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // Both tiles show the same person, so the selection is the one thing that can make their
        // colours differ.
        auto* plain = new ResultTileBuilder({.result = person(std::nullopt)}, &window);
        auto* chosen = new ResultTileBuilder({.result = person(std::nullopt), .selected = true}, &window);
        layout->addWidget(plain);
        layout->addWidget(chosen);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Both colours are taken before any change, as they are the reference values for the
        // animated part below.
        const QColor background = paddingColour(*plain);
        const QColor tinted = paddingColour(*chosen);
        QVERIFY2(tinted != background, qPrintable(tinted.name()));
        // Towards the primary colour: its blue dominates the tint.
        const QColor primary = toQColor(BuildContextX::colors(&window).primary);
        // Sum of the differences per channel: (10, 20, 30) and (13, 18, 30) are 3 + 2 + 0 = 5
        // apart.
        const auto distance = [&](const QColor& c) {
            return std::abs(c.red() - primary.red()) + std::abs(c.green() - primary.green()) +
                   std::abs(c.blue() - primary.blue());
        };
        QVERIFY(distance(tinted) < distance(background));

        // The change runs, then ends fully tinted; back again.
        plain->setSelected(true);
        // The flag changes at once while the progress still runs, so the progress and the pixels
        // are checked after waiting.
        QVERIFY(plain->isSelected());
        QTRY_COMPARE(plain->selectionProgress(), 1.0);
        // A tile selected later must end in the same colour as one built selected.
        QCOMPARE(paddingColour(*plain), tinted);
        chosen->setSelected(false);
        QTRY_COMPARE(chosen->selectionProgress(), 0.0);
        QCOMPARE(paddingColour(*chosen), background);
    }

    void delegateDrawsTilesInAList() {
        UiTestContext ui;
        QStandardItemModel model;
        const QList<ResultEntry> hits{
            person(AppTime::dateTime(2024, 3, 5)),
            document(QStringLiteral("Bericht"), QStringLiteral("pdf"), std::nullopt),
            appointment(AppTime::dateTime(2024, 5, 7, 14), std::nullopt),
            std::make_shared<OtherHit>(QString(), std::nullopt)};
        for (const ResultEntry& hit : hits) {
            auto* item = new QStandardItem;
            // The delegate gets its hit from this role; the item has no display text of its own.
            item->setData(QVariant::fromValue(hit), ResultTileDelegate::kEntryRole);
            model.appendRow(item);
        }
        QListView view;
        // A view does not take ownership of its delegate, so this one lives on the stack for the
        // whole test.
        ResultTileDelegate delegate;
        view.setItemDelegate(&delegate);
        view.setModel(&model);
        view.resize(320, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // A row is as tall as the tile widget of the same hit.
        for (int row = 0; row < hits.size(); ++row) {
            ResultTileBuilder builder({.result = hits[row]});
            QCOMPARE(view.visualRect(model.index(row, 0)).height(), builder.sizeHint().height());
        }

        // visualRect is in viewport coordinates, which is why the viewport is grabbed and not the
        // view with its frame.
        const QRect first = view.visualRect(model.index(0, 0));
        const auto padding = [&] {
            return view.viewport()->grab().toImage().pixelColor(first.left() + 4, first.center().y());
        };
        const QColor before = padding();
        // Selecting through the model leaves the mouse out of it, so the colour change does not
        // come from hovering.
        view.selectionModel()->select(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        // Polled with a fresh grab each time, since the tint need not be there in the first frame.
        QTRY_VERIFY(padding() != before);
    }
};

// A class with Q_OBJECT in a .cpp file needs its moc output included in that file, hence the
// include at the end.
ORV_TEST_MAIN(TestResultTiles)

} // namespace tst_result_tiles

#include "tst_result_tiles.moc"
