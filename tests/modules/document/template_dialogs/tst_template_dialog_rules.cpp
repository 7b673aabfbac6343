/*
 * Checks the wording and the rules behind the template dialogs without opening one. The text tests
 * are data driven: a _data slot fills a table, and the slot of the same name runs once per row,
 * reading inputs with QFETCH and comparing against the expected column with QTEST. The menu and
 * selection tests instead lead objects through a sequence of calls, so their later checks depend
 * on the earlier steps. The templates come from one helper that gives them the same id, which the
 * recorded menu calls then carry.
 */
#include <QtTest>

#include "core/l10n/app_localizations.h"
#include "modules/document/services/templates/template_dialog_rules.h"
#include "support/meta_types.h"
#include "support/test_main.h"

using namespace orv;

// Makes the model usable as a column of the subtitle table. The macro specialises a Qt template,
// so it has to stand at global scope, before the namespace below opens.
Q_DECLARE_METATYPE(orv::DocumentModel)

// Its own namespace: the tests of an area are compiled together.
namespace tst_template_dialog_rules {

namespace {

// The id is fixed at 7, so callers tell templates apart by the other fields. An origId that is not
// set makes a source, 3 makes a link, and 0 is the edge case that still has to count as a source.
DocumentModel templateNamed(std::optional<QString> name, std::optional<QString> ext,
                            std::optional<int> origId) {
    DocumentModel d;
    d.id = 7;
    d.name = std::move(name);
    d.ext = std::move(ext);
    d.origId = origId;
    return d;
}

using A = DocumentTemplateAction;

} // namespace

// Q_OBJECT in a .cpp needs the moc output included at the end of the file; it is included outside
// the namespace because moc writes qualified names.
class TemplateDialogRulesTest : public QObject {
    Q_OBJECT

private slots:
    // The values of a row must follow the order of the columns. The last four are all strings, so
    // QTest cannot notice two of them being swapped. Plain literals are read as UTF-8, which keeps
    // the umlauts and the dash intact.
    void textsPerLanguage_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("deleteMessage");
        QTest::addColumn<QString>("untitledDeleteMessage");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("de") << AppLanguage::de << "Pfarrei Nord – Vorlagen"
                            << "Soll \"Brief\" gelöscht werden?"
                            << "Soll \"Unbenannte Vorlage\" gelöscht werden?"
                            << "Verlinkte Vorlage\nOriginal: Archiv";
        QTest::newRow("en") << AppLanguage::en << "Pfarrei Nord – Templates"
                            << "Delete \"Brief\"?"
                            << "Delete \"Untitled template\"?"
                            << "Linked template\nOriginal: Archiv";
        // French and Italian put the word for templates before the folder and join them with a
        // preposition, so a title cannot be made by appending a translated word to the folder's
        // name.
        QTest::newRow("fr") << AppLanguage::fr << "Modèles de Pfarrei Nord"
                            << "Supprimer \"Brief\" ?"
                            << "Supprimer \"Modèle sans titre\" ?"
                            << "Modèle lié\nOriginal : Archiv";
        QTest::newRow("it") << AppLanguage::it << "Modelli di Pfarrei Nord"
                            << "Eliminare \"Brief\"?"
                            << "Eliminare \"Modello senza titolo\"?"
                            << "Modello collegato\nOriginale: Archiv";
    }
    void textsPerLanguage() {
        QFETCH(AppLanguage, language);
        const AppLocalizations& l10n = AppLocalizations::of(language);
        QTEST(DocumentTemplateTexts::dialogTitle(QStringLiteral("Pfarrei Nord"), l10n), "title");
        QTEST(DocumentTemplateTexts::deleteMessage(templateNamed(u"Brief"_qs, u"docx"_qs, {}), l10n),
              "deleteMessage");
        // An empty name is treated as untitled: the German row expects "Unbenannte Vorlage"
        // between the quotes, not an empty pair.
        QTEST(DocumentTemplateTexts::deleteMessage(templateNamed(u""_qs, {}, {}), l10n),
              "untitledDeleteMessage");
        QTEST(DocumentTemplateTexts::linkedTooltip(u"Archiv"_qs, l10n), "tooltip");
    }

    // The folder's name and the word for templates stay apart, and the
    // templates folder itself is not named twice.
    void titleSetsTheFolderApart_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("title");
        QTest::newRow("de") << AppLanguage::de << "Verwaltung"
                            << "Verwaltung – Vorlagen";
        QTest::newRow("de, the templates folder") << AppLanguage::de << "Vorlagen"
                                                  << "Vorlagen";
        // The folder is written in lower case but the title is "Templates": the comparison ignores
        // case, and the title takes the localised word rather than the folder's spelling.
        QTest::newRow("en, the templates folder") << AppLanguage::en << "templates"
                                                  << "Templates";
        QTest::newRow("fr, the templates folder") << AppLanguage::fr << "Modèles"
                                                  << "Modèles";
        QTest::newRow("it") << AppLanguage::it << "Verwaltung"
                            << "Modelli di Verwaltung";
    }
    void titleSetsTheFolderApart() {
        QFETCH(AppLanguage, language);
        QFETCH(QString, folder);
        QTEST(DocumentTemplateTexts::dialogTitle(folder, AppLocalizations::of(language)), "title");
    }

    // A link shows what it is before the extension; a source only its
    // extension; an origin id of 0 is no link.
    void subtitleAndTooltipOfALink_data() {
        QTest::addColumn<DocumentModel>("document");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("linked") << templateNamed(u"Brief"_qs, u"docx"_qs, 3) << "Verlinkte Vorlage • docx";
        // The separator stays when the extension is missing, so the expected text ends in a bullet
        // and a space.
        QTest::newRow("linked, no extension") << templateNamed(u"Brief"_qs, {}, 3) << "Verlinkte Vorlage • ";
        QTest::newRow("source") << templateNamed(u"Brief"_qs, u"xlsx"_qs, {}) << "xlsx";
        QTest::newRow("origin 0") << templateNamed(u"Brief"_qs, u"pdf"_qs, 0) << "pdf";
        QTest::newRow("source, no extension") << templateNamed(u"Brief"_qs, {}, {}) << "";
    }
    void subtitleAndTooltipOfALink() {
        QFETCH(DocumentModel, document);
        const AppLocalizations& de = AppLocalizations::of(AppLanguage::de);
        QTEST(DocumentTemplateTexts::subtitle(document, de), "subtitle");
        // Without an origin name the tooltip is only its first line, with no "Original:" line
        // after it. This does not depend on the row.
        QCOMPARE(DocumentTemplateTexts::linkedTooltip(std::nullopt, de), u"Verlinkte Vorlage"_qs);
    }

    // A source template offers sharing, a linked one does not, and a chosen
    // entry reaches its handler with the template.
    void menuOffersSharingOnlyForASource() {
        QList<std::pair<A, int>> calls;
        // Builds a handler that notes its action and the id it was given. The action is captured
        // by value because the parameter is gone when the handler runs; the list is captured by
        // reference and must outlive the source.
        const auto record = [&calls](A a) {
            return [&calls, a](const DocumentModel& d) { calls.append({a, d.id}); };
        };
        // The handlers are matched by position: open, rename, download, duplicate, link, remove.
        // The shorter source further down relies on the same order.
        DocumentTemplateContextMenuDataSource source(AppLocalizations::of(AppLanguage::de),
                                                     {record(A::open), record(A::rename), record(A::download),
                                                      record(A::duplicate), record(A::link),
                                                      record(A::remove)});
        const auto labels = [&source](const DocumentModel& d) {
            QStringList shown;
            // Every text is measured as 500 wide, yet the plan is expected to be 220, so long
            // labels do not widen the menu beyond the width passed in. The width is appended to
            // the labels so that one comparison covers entries, order and width.
            const auto plan = planContextMenu<A, DocumentModel>(
                source, d, [](const QString&) { return 500.0; },
                qreal(DocumentTemplateContextMenuDataSource::kMenuWidth));
            for (const auto& e : plan.entries)
                shown << e.label;
            shown << QString::number(plan.width);
            return shown;
        };
        const DocumentModel own = templateNamed(u"Brief"_qs, u"docx"_qs, {});
        const DocumentModel linked = templateNamed(u"Brief"_qs, u"docx"_qs, 3);
        QCOMPARE(labels(own),
                 (QStringList{u"Öffnen"_qs, u"Umbenennen"_qs, u"Herunterladen"_qs, u"Kopieren"_qs,
                              u"Vorlagenfreigabe verwalten"_qs, u"Löschen"_qs, u"220"_qs}));
        QCOMPARE(labels(linked), (QStringList{u"Öffnen"_qs, u"Umbenennen"_qs, u"Herunterladen"_qs,
                                              u"Kopieren"_qs, u"Löschen"_qs, u"220"_qs}));
        // Nothing on empty space.
        const auto onNothing =
            planContextMenu<A, DocumentModel>(source, std::nullopt, [](const QString&) { return 1.0; });
        QVERIFY(onNothing.entries.isEmpty());

        // Sharing is refused here as well, not just left out of the menu: of the three calls only
        // the last two are recorded. Both templates have id 7, so it is the number of records that
        // shows the first was dropped.
        source.onActionSelected(linked, A::link);
        source.onActionSelected(own, A::link);
        source.onActionSelected(linked, A::remove);
        QCOMPARE(calls, (QList<std::pair<A, int>>{{A::link, 7}, {A::remove, 7}}));

        // Only open has a handler. The earlier list would not grow through empty handlers, so what
        // matters is that both calls return normally and the size stays 2.
        DocumentTemplateContextMenuDataSource withoutLink(AppLocalizations::of(AppLanguage::de),
                                                          {record(A::open), {}, {}, {}, {}, {}});
        withoutLink.onActionSelected(own, A::link); // no handler: nothing happens
        withoutLink.onActionSelected(own, A::rename);
        QCOMPARE(calls.size(), 2);
    }

    // The selection starts from the first list's linked flags, without the
    // template's own root folder; later lists keep the user's choice.
    void selectionIsFilledOnce() {
        TemplateShareSelection s(10);
        const QList<TemplateRootFolderAssignment> first{
            {10, u"Eigener"_qs, true}, {30, u"C"_qs, true}, {20, u"B"_qs, false}, {40, u"D"_qs, true}};
        // Folder 10 is the template's own root and is dropped although it is flagged as linked.
        // The rest keep their order, 30, 20, 40, and the linked ones among them, 30 and 40, become
        // the selection.
        const QList<TemplateRootFolderAssignment> shown = s.take(first);
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].rootFolderId, 30);
        QCOMPARE(shown[2].rootFolderId, 40);
        QCOMPARE(s.ids(), (QList<int>{30, 40}));
        QVERIFY(s.isInitialised());

        // The ids stay in the order of ticking: {30, 40} becomes {40}, then {40, 20}. Ticking 20
        // again adds no duplicate.
        s.toggle(30, false);
        s.toggle(20, true);
        s.toggle(20, true);
        s.toggle(10, true); // the own root folder is never chosen
        QCOMPARE(s.ids(), (QList<int>{40, 20}));

        // This list contradicts the selection on purpose: 20 is not linked, 30 is, and 40 is
        // missing. The selection still stays {40, 20}, so neither the flags nor an absent folder
        // change it after the first list.
        const QList<TemplateRootFolderAssignment> later{{20, u"B"_qs, false}, {30, u"C"_qs, true}};
        QCOMPARE(s.take(later).size(), 2);
        QCOMPARE(s.ids(), (QList<int>{40, 20}));
        s.toggle(40, false);
        s.toggle(20, false);
        QVERIFY(s.ids().isEmpty());
    }
};

ORV_TEST_MAIN(TemplateDialogRulesTest)

} // namespace tst_template_dialog_rules

#include "tst_template_dialog_rules.moc"
