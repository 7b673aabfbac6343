/*
 * The tests check what a document context menu offers and what happens to a choice, by building
 * the data source directly from localizations and callbacks instead of showing a menu.
 * Table-driven tests compare the complete entry list for the free area, a row and a row in a
 * read-only folder, then the web-display entry in both states and several languages. The last test
 * passes a selected action to the source and looks at what its callback receives.
 */
#include <QtTest>

#include "core/l10n/app_localizations.h"
#include "modules/document/models/result_document_model.h"
#include "modules/document/state/result_list/document_context_menu_data_source.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_context_menu {

namespace {

using A = DocumentListContextAction;

// The extension stays "pdf" whichever flag is passed, so two entries differ in the pdf flag alone.
// That way the web-display tests show that the label follows the flag and not the extension.
ResultEntry documentEntry(bool pdf) {
    DocumentModel d;
    d.id = 7;
    d.name = QStringLiteral("Protokoll");
    d.ext = QStringLiteral("pdf");
    d.pdf = pdf;
    return ResultDocumentModel::fromModel(d);
}

// The entries a menu shows for the item, as (label, enabled).
QList<QPair<QString, bool>> shown(const DocumentContextMenuDataSource& source,
                                  const std::optional<ResultEntry>& item) {
    // Order is kept as the source returns it, and the list comparison in entries() is sensitive to
    // it, so moving an entry in the menu fails the test as well.
    QList<QPair<QString, bool>> out;
    // Two conditions decide together: the action's own visibility and whether its target suits a
    // click with or without an item. Without the second one, row entries would turn up in the list
    // for the free area.
    for (const auto& a : source.actionsForContext(item))
        if (a.isVisible && contextMenuTargetFits(a.target, item.has_value()))
            out.append({a.label, a.isEnabled});
    return out;
}

} // namespace

class DocumentContextMenuTest : public QObject {
    Q_OBJECT

private slots:
    // The free area offers the three ways to make a document; a row all
    // eleven entries, enabled; a read-only folder greys what changes.
    void entries_data() {
        QTest::addColumn<bool>("onRow");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QList<QPair<QString, bool>>>("expected");
        using E = QList<QPair<QString, bool>>;
        const E create{{u"Dokument importieren"_qs, true},
                       {u"Leeres Dokument"_qs, true},
                       {u"Dokument aus Vorlage erstellen"_qs, true}};
        QTest::newRow("free area") << false << true << create;
        // A row's list starts with the three create entries and adds eight of its own, which makes
        // eleven.
        E row = create;
        row += E{{u"Öffnen"_qs, true},
                 {u"Lokale Datei anzeigen"_qs, true},
                 {u"Kopieren"_qs, true},
                 {u"Umbenennen"_qs, true},
                 {u"Herunterladen"_qs, true},
                 {u"Web-Darstellung (deaktiviert)"_qs, true},
                 {u"Download-Link kopieren"_qs, true},
                 {u"Löschen"_qs, true}};
        QTest::newRow("row") << true << true << row;
        // Greyed entries stay in the list with false instead of vanishing. Seven are off (the
        // three create entries, copy, rename, web display, delete) and four stay on (open, show
        // local file, download, copy link).
        E readOnly{{u"Dokument importieren"_qs, false},
                   {u"Leeres Dokument"_qs, false},
                   {u"Dokument aus Vorlage erstellen"_qs, false},
                   {u"Öffnen"_qs, true},
                   {u"Lokale Datei anzeigen"_qs, true},
                   {u"Kopieren"_qs, false},
                   {u"Umbenennen"_qs, false},
                   {u"Herunterladen"_qs, true},
                   {u"Web-Darstellung (deaktiviert)"_qs, false},
                   {u"Download-Link kopieren"_qs, true},
                   {u"Löschen"_qs, false}};
        QTest::newRow("row, read-only folder") << true << false << readOnly;
    }
    void entries() {
        QFETCH(bool, onRow);
        QFETCH(bool, writable);
        using E = QList<QPair<QString, bool>>;
        // The alias is needed because QFETCH is a macro: the comma inside QPair<QString, bool>
        // would be taken as a separator between macro arguments.
        QFETCH(E, expected);
        const DocumentContextMenuDataSource source(AppLocalizations::german(), {},
                                                   [writable] { return writable; });
        // The row is built with pdf false, which is why the expected lists carry the
        // "(deaktiviert)" label.
        QCOMPARE(shown(source, onRow ? std::optional<ResultEntry>(documentEntry(false)) : std::nullopt),
                 expected);
    }

    // The web-display entry shows the row's state: green globe when on,
    // grey struck globe when off; labels in the user's language.
    void webDisplay_data() {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("label");
        QTest::addColumn<quint32>("color");
        QTest::newRow("on") << true << AppLanguage::de << u"Web-Darstellung (aktiviert)"_qs
                            << DocumentContextMenuDataSource::kGreen;
        QTest::newRow("off") << false << AppLanguage::de << u"Web-Darstellung (deaktiviert)"_qs
                             << DocumentContextMenuDataSource::kGrey;
        QTest::newRow("en") << true << AppLanguage::en << u"Web display (enabled)"_qs
                            << DocumentContextMenuDataSource::kGreen;
        QTest::newRow("fr") << false << AppLanguage::fr << u"Affichage web (désactivé)"_qs
                            << DocumentContextMenuDataSource::kGrey;
        QTest::newRow("it") << true << AppLanguage::it << u"Visualizzazione web (attivata)"_qs
                            << DocumentContextMenuDataSource::kGreen;
    }
    void webDisplay() {
        QFETCH(bool, pdf);
        QFETCH(AppLanguage, language);
        QFETCH(QString, label);
        QFETCH(quint32, color);
        const DocumentContextMenuDataSource source(AppLocalizations::of(language), {});
        const auto actions = source.actionsForContext(documentEntry(pdf));
        // The entry is looked up by its action value, since its label changes with the language
        // and the state under test.
        const auto web = std::find_if(actions.cbegin(), actions.cend(),
                                      [](const auto& a) { return a.value == A::viewOnline; });
        QVERIFY(web != actions.cend());
        QCOMPARE(web->label, label);
        // The expected colour is wrapped in an optional so that an entry without a colour fails
        // the comparison too.
        QCOMPARE(web->color, std::optional<quint32>(color));
        // A second entry in the opposite state gives the icon to compare with, so the test demands
        // two different icons without naming either.
        const auto other = source.actionsForContext(documentEntry(!pdf));
        const auto otherWeb = std::find_if(other.cbegin(), other.cend(),
                                           [](const auto& a) { return a.value == A::viewOnline; });
        QVERIFY(web->icon != otherWeb->icon);
    }

    // A choice goes to the view's handler with the row it was made on.
    void choiceReachesHandler() {
        // Both start empty, so a handler that is not called leaves seenAction empty and fails the
        // comparison below.
        std::optional<ResultEntry> seenItem;
        std::optional<A> seenAction;
        DocumentContextMenuDataSource source(AppLocalizations::german(),
                                             [&](const std::optional<ResultEntry>& item, A action) {
                                                 seenItem = item;
                                                 seenAction = action;
                                             });
        const ResultEntry row = documentEntry(true);
        source.onActionSelected(row, A::rename);
        QCOMPARE(seenAction, std::optional<A>(A::rename));
        // The optional is tested before it is dereferenced; the comparison then covers the whole
        // entry, not just its id.
        QVERIFY(seenItem && *seenItem == row);
    }
};

ORV_TEST_MAIN(DocumentContextMenuTest)

} // namespace tst_document_context_menu

#include "tst_document_context_menu.moc"
