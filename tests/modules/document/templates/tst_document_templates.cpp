/*
 * Runs the template operations against a scripted back end and checks them from both ends: the
 * requests that left the client, and the notices, log entries and reloads that came back. A test
 * builds a TemplatesFixture, scripts a reply with answerStream or answerCommand where the sample
 * data will not do, then starts a call through await, which hands over the context object and the
 * callback. Commands go through f.templates(), while the streams are also read straight from
 * f.net.repository. Replies have to be scripted before the call that uses them, and run counts
 * read before the action they measure.
 */
#include <QtTest>

#include "modules/document/services/helpers/file_name_validator_helper.h"
#include "support/log_recorder.h"
#include "support/test_main.h"
#include "templates_fixture.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_templates {

namespace {

constexpr int kTenant = TemplatesFixture::kTenant;
// Compared as the complete list of info notices, so a second notice beside this one would fail a
// test as much as a changed wording.
const QString kSaved = QStringLiteral("Vorlagen-Zuordnungen wurden gespeichert.");

using Links = QList<TemplateRootFolderAssignment>;
using Shares = QList<DocumentFolderRootTenantOptions>;

// Without a name, the fields the server left out.
document::ProtoTemplateRootFolderLinkOption linkOption(int root, const char* name = nullptr,
                                                       bool linked = false) {
    // The linked argument counts only together with a name: linkOption(9) sets the id and nothing
    // else, so the reader of the message has to supply the missing values.
    document::ProtoTemplateRootFolderLinkOption option;
    option.set_root_folder_id(root);
    if (name) {
        option.set_root_folder_name(name);
        option.set_linked(linked);
    }
    return option;
}

// With a name, customer 7, "Kirchgemeinde" and root folder 5 are filled in as fixed values, and
// the expected entries of the stream test repeat the customer. Without one, the tenant id alone is
// set and the customer id reads as 0.
document::ProtoTenantDocumentFolderShareOption shareOption(int tenant, const char* name = nullptr,
                                                           bool shared = false) {
    document::ProtoTenantDocumentFolderShareOption option;
    option.set_tenant_id(tenant);
    if (name) {
        option.set_customer_id(7);
        option.set_customer_name("Kirchgemeinde");
        option.set_tenant_name(name);
        option.set_shared(shared);
        option.set_root_document_folder_id(5);
    }
    return option;
}

// Between two options: nothing at all, or an Any that names the type but
// carries no bytes.
communicator::ProtoQuery emptyItem(bool typed, const google::protobuf::Message& prototype) {
    communicator::ProtoQuery envelope;
    // Calling mutable_data() creates the field, so it must stay inside this branch; otherwise the
    // untyped case would carry an empty Any too and both cases would test nearly the same thing.
    if (typed) {
        *envelope.mutable_data() = wire::pack(prototype);
        // Packing first and clearing afterwards leaves the type URL in place with an empty value.
        envelope.mutable_data()->clear_value();
    }
    return envelope;
}

} // namespace

// Qt Test calls the private slots one by one and feeds a slot from its _data partner, running it
// once per row. The test slots build their own fixture, so links or documents saved by one are not
// there for the next. A Q_OBJECT class declared in a .cpp needs the moc include at the end of the
// file.
class DocumentTemplatesTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test slot, so the standard paths already point to Qt's test
    // locations when a fixture is built.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The sample offers every other root folder; a saved list replaces the
    // links as a whole, also when it is empty, and the watched assignments
    // reload with the server's state.
    void linksAreSavedAsAWhole() {
        TemplatesFixture f;
        // The reference is kept through both saves below, so later reads of state() and runs()
        // show what the saves did to this same holder.
        auto& assignments = f.settled(
            f.scope->read(templateRootFolderAssignmentsProvider, TemplateKey{f.templateId, kTenant}));
        QVERIFY(assignments.state().hasValue());
        QList<int> offered;
        QList<int> linkedAtStart;
        for (const TemplateRootFolderAssignment& a : assignments.state().value()) {
            offered.append(a.rootFolderId);
            if (a.linked)
                linkedAtStart.append(a.rootFolderId);
            QVERIFY(!a.rootFolderName.isEmpty());
        }
        QCOMPARE(offered, f.otherRoots); // never the template's own root folder
        // The sample's linked copy of the template stands for its one link.
        QCOMPARE(linkedAtStart, QList<int>{f.linkedRoot});
        QCOMPARE(f.net.requestsOf(communicator::DOC_QUERY_STREAM_TEMPLATE_ROOT_FOLDER_LINKS)
                     .front()
                     .query->get_id(),
                 f.templateId);

        // Deliberately in reverse: the request must carry the ids in the order given, last then
        // first, while the reloaded assignments are read in the order the server lists them, first
        // then last. This needs at least two entries in otherRoots.
        const QList<int> chosen{f.otherRoots.last(), f.otherRoots.first()};
        // Read right before the save, so that the later runs + 1 counts the reload caused by this
        // save and not the first load.
        int runs = assignments.runs();
        QVERIFY(f.await<bool>([&](QObject* c, Callback<bool> done) {
            f.templates().saveRootFolderAssignments(chosen, f.templateId, kTenant, c, done);
        }));
        // Holds every such request sent so far, not just the latest. That is why the second save
        // below expects a size of 2 and looks at index 1.
        auto requests = f.sent<document::ProtoSetTemplateRootFolderLinksRequest>(
            communicator::DOC_COMMAND_SET_TEMPLATE_ROOT_FOLDER_LINKS);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].template_document_id(), f.templateId);
        QCOMPARE(QList<int>(requests[0].root_folder_ids().begin(), requests[0].root_folder_ids().end()),
                 chosen);
        QCOMPARE(f.net.requestsOf(communicator::DOC_COMMAND_SET_TEMPLATE_ROOT_FOLDER_LINKS)[0]
                     .command->operation(),
                 communicator::CRUD_UPDATE);
        QCOMPARE(f.infos(), QStringList{kSaved});
        // The run count has already gone up when the save has answered; the values may still be
        // loading, hence the settled call before they are read.
        QCOMPARE(assignments.runs(), runs + 1);
        f.settled(assignments);
        QList<int> linked;
        for (const TemplateRootFolderAssignment& a : assignments.state().value())
            if (a.linked)
                linked.append(a.rootFolderId);
        QCOMPARE(linked, (QList<int>{f.otherRoots.first(), f.otherRoots.last()}));

        runs = assignments.runs();
        QVERIFY(f.await<bool>([&](QObject* c, Callback<bool> done) {
            f.templates().saveRootFolderAssignments({}, f.templateId, kTenant, c, done);
        }));
        requests = f.sent<document::ProtoSetTemplateRootFolderLinksRequest>(
            communicator::DOC_COMMAND_SET_TEMPLATE_ROOT_FOLDER_LINKS);
        QCOMPARE(requests.size(), 2);
        // An empty choice must still be sent, as a request with no ids. Treating it as nothing to
        // do would leave the old links on the server.
        QCOMPARE(requests[1].root_folder_ids_size(), 0);
        QCOMPARE(f.infos(), (QStringList{kSaved, kSaved}));
        QCOMPARE(assignments.runs(), runs + 1);
        f.settled(assignments);
        for (const TemplateRootFolderAssignment& a : assignments.state().value())
            QVERIFY(!a.linked);
    }

    // A refusal shows the server's message, answers false and leaves the
    // assignments as they were.
    void aRefusedSaveChangesNothing() {
        TemplatesFixture f;
        auto& assignments = f.settled(
            f.scope->read(templateRootFolderAssignmentsProvider, TemplateKey{f.templateId, kTenant}));
        // A copy, not a reference, because it has to survive whatever the refused save does to the
        // holder's state.
        const Links before = assignments.state().value();
        const int runs = assignments.runs();
        // The handler ignores the records it is given and only answers with the error, so the
        // stored links stay untouched on the server side as well.
        f.answerCommand(communicator::DOC_COMMAND_SET_TEMPLATE_ROOT_FOLDER_LINKS,
                        [](devserver::Records&, const devserver::StoreCall&) {
                            return devserver::StoreAnswer::error(communicator::AUTH_FORBIDDEN,
                                                                 "Keine Berechtigung für diese Vorlage.");
                        });
        QVERIFY(!f.await<bool>([&](QObject* c, Callback<bool> done) {
            f.templates().saveRootFolderAssignments(f.otherRoots, f.templateId, kTenant, c, done);
        }));
        QCOMPARE(f.errors(), QStringList{u"Keine Berechtigung für diese Vorlage."_qs});
        QVERIFY(f.infos().isEmpty());
        // No reload may start after a refusal; comparing the values alone would miss a needless
        // one, since it would bring back the same list.
        QCOMPARE(assignments.runs(), runs);
        QCOMPARE(assignments.state().value(), before);
    }

    // Both streams pass over envelopes without payload bytes and keep the
    // options around them in order.
    void streamsPassOverEnvelopesWithoutPayload_data() {
        QTest::addColumn<bool>("typed");
        QTest::newRow("no data") << false;
        QTest::newRow("a type without bytes") << true;
    }
    void streamsPassOverEnvelopesWithoutPayload() {
        QFETCH(bool, typed);
        TemplatesFixture f;
        // The envelope without payload sits between options 5 and 9. Were it read as an option, a
        // third entry with id 0 would appear; were it taken as the end, 9 would be missing.
        f.answerStream(communicator::DOC_QUERY_STREAM_TEMPLATE_ROOT_FOLDER_LINKS,
                       Reply::stream({streamItem(linkOption(5, "Seelsorge", true)),
                                      emptyItem(typed, document::ProtoTemplateRootFolderLinkOption()),
                                      streamItem(linkOption(9))}));
        // The repository takes the tenant first and the template second, whereas
        // saveRootFolderAssignments takes them the other way round. Both are plain ints, so a swap
        // compiles without complaint.
        const auto links = f.await<RepoResult<Links>>([&](QObject* c, Callback<RepoResult<Links>> done) {
            f.net.repository->queryStreamTemplateRootFolderLinks(kTenant, f.templateId, c, done);
        });
        // Absent values read as 0, empty text and false.
        QCOMPARE(links.data().value(), (Links{{5, u"Seelsorge"_qs, true}, {9, QString(), false}}));

        f.answerStream(communicator::DOC_QUERY_STREAM_SHARED_ROOT_FOLDER_TENANT_OPTIONS,
                       Reply::stream({streamItem(shareOption(2, "Pfarrei St. Josef", true)),
                                      emptyItem(typed, document::ProtoTenantDocumentFolderShareOption()),
                                      streamItem(shareOption(3))}));
        const auto shares = f.await<RepoResult<Shares>>([&](QObject* c, Callback<RepoResult<Shares>> done) {
            f.net.repository->queryStreamSharedRootTenantOptionsStream(kTenant, 5, c, done);
        });
        // The second entry comes from shareOption(3), which sets the tenant id alone: customer 0,
        // empty names, tenant 3, not shared.
        QCOMPARE(shares.data().value(),
                 (Shares{{7, u"Kirchgemeinde"_qs, 2, u"Pfarrei St. Josef"_qs, true}, {0, {}, 3, {}, false}}));
        // The root folder id travels as the query's id, so the 5 passed in the call above must
        // turn up here.
        QCOMPARE(f.net.requestsOf(communicator::DOC_QUERY_STREAM_SHARED_ROOT_FOLDER_TENANT_OPTIONS)
                     .front()
                     .query->get_id(),
                 5);
    }

    // A stream that fails part-way gives no partial list: the server's
    // error as it came, or the fixed text (logged) for a broken call; the
    // holder's error state carries that text.
    void aFailingLinkStreamGivesNoPartialList_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        // An envelope that carries an error and no data. It follows one good option in the row
        // below, so a reader that kept what it had already collected would be caught.
        communicator::ProtoQuery refused;
        refused.mutable_error()->set_code(communicator::AUTH_FORBIDDEN);
        refused.mutable_error()->set_message("Nicht erlaubt");
        QTest::newRow("error envelope") << Reply::stream({streamItem(linkOption(5, "A", true)), refused})
                                        << u"Nicht erlaubt"_qs << int(communicator::AUTH_FORBIDDEN);
        // Here the same good option arrives and then the call itself breaks. The text "gone" must
        // not reach the result; the fixed text and the internal error code take its place.
        QTest::newRow("broken call") << Reply::stream({streamItem(linkOption(5, "A", true))})
                                            .thenFail(grpc::StatusCode::INTERNAL, "gone")
                                     << u"Vorlagen-Verlinkungen konnten nicht geladen werden."_qs
                                     << int(communicator::SYSTEM_INTERNAL_ERROR);
    }
    void aFailingLinkStreamGivesNoPartialList() {
        QFETCH(Reply, reply);
        QFETCH(QString, text);
        QFETCH(int, code);
        TemplatesFixture f;
        f.answerStream(communicator::DOC_QUERY_STREAM_TEMPLATE_ROOT_FOLDER_LINKS, reply);
        // Created after the fixture and right before the call, so that entries from setting up the
        // fixture are not recorded.
        LogRecorder log;
        const auto links = f.await<RepoResult<Links>>([&](QObject* c, Callback<RepoResult<Links>> done) {
            f.net.repository->queryStreamTemplateRootFolderLinks(kTenant, f.templateId, c, done);
        });
        QVERIFY(!links.data());
        QCOMPARE(errorText(links), text);
        QCOMPARE(errorCode(links), code);
        // Counted before the provider loads below, because that load may fail and log in the same
        // way. The refused row expects 0 entries, the broken call exactly 1.
        QCOMPARE(log.count(LogLevel::error, u"queryStreamTemplateRootFolderLinks failed"_qs),
                 code == communicator::SYSTEM_INTERNAL_ERROR ? 1 : 0);

        // Reading the provider starts a load of its own against the same scripted reply, which
        // shows that the text gets from the repository into the holder's error state.
        auto& assignments = f.settled(
            f.scope->read(templateRootFolderAssignmentsProvider, TemplateKey{f.templateId, kTenant}));
        QVERIFY(assignments.state().hasError());
        QCOMPARE(assignments.state().errorMessage(), text);
    }

    // The document is made on the server in the target folder under the
    // name given; the folder's documents reload and the notice speaks of a
    // document, never of a template.
    void aDocumentIsCreatedFromATemplate() {
        TemplatesFixture f;
        // The folder's documents are loaded before the run count is taken; with nobody having read
        // them, there would be no holder whose reload could be counted.
        DocumentsByFolder& documents =
            f.settled(f.scope->read(documentsByFolderProvider, DocumentsByFolderKey{f.subFolder, kTenant}));
        const int runs = documents.runs();
        QVERIFY(f.await<bool>([&](QObject* c, Callback<bool> done) {
            // The blanks around the name are there on purpose: the request checked below must
            // carry "Brief an Familie Muster" without them.
            f.templates().createDocumentFromTemplate(u"  Brief an Familie Muster "_qs, f.subFolder,
                                                     f.templateId, kTenant, c, done);
        }));
        const auto requests = f.sent<document::ProtoCreateDocumentFromTemplateRequest>(
            communicator::DOC_COMMAND_CREATE_DOCUMENT_FROM_TEMPLATE);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].template_document_id(), f.templateId);
        QCOMPARE(requests[0].target_folder_id(), f.subFolder);
        QCOMPARE(requests[0].document_name(), "Brief an Familie Muster");
        QCOMPARE(
            f.net.requestsOf(communicator::DOC_COMMAND_CREATE_DOCUMENT_FROM_TEMPLATE)[0].command->operation(),
            communicator::CRUD_ADD);
        QCOMPARE(f.infos(), QStringList{u"Dokument wurde erstellt."_qs});
        QCOMPARE(documents.runs(), runs + 1);
        // The reload has been started but may not be finished, so the names are collected only
        // after it settles.
        f.settled(documents);
        QStringList names;
        // The name is optional in the model; a document without one adds an empty string, which
        // cannot match the name looked for.
        for (const DocumentModel& d : documents.state().value())
            names.append(d.name.value_or(QString()));
        // On failure the message lists the names that did arrive, which tells an empty folder from
        // a wrongly named document.
        QVERIFY2(names.contains(u"Brief an Familie Muster"_qs), qPrintable(names.join(u", ")));
    }

    // An invalid name sends nothing and shows its kind's text.
    void anInvalidNameSendsNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("separator") << u"a/b"_qs << int(FileNameValidationError::forbiddenCharacters);
        // Three blanks count as an empty name, not as forbidden characters, so the kind is judged
        // as if the surrounding blanks were gone.
        QTest::newRow("blank") << u"   "_qs << int(FileNameValidationError::empty);
        QTest::newRow("trailing dot") << u"Brief."_qs << int(FileNameValidationError::invalidDots);
    }
    void anInvalidNameSendsNothing() {
        QFETCH(QString, name);
        QFETCH(int, kind);
        TemplatesFixture f;
        QVERIFY(!f.await<bool>([&](QObject* c, Callback<bool> done) {
            f.templates().createDocumentFromTemplate(name, f.subFolder, f.templateId, kTenant, c, done);
        }));
        // Looks at what reached the network, so a check that reports the error but still sends the
        // command would fail here.
        QVERIFY(f.net.requestsOf(communicator::DOC_COMMAND_CREATE_DOCUMENT_FROM_TEMPLATE).empty());
        // The expected text is looked up by kind in the same localizations the scope uses. A
        // reworded message therefore keeps the test valid, while a wrong kind breaks it.
        QCOMPARE(f.errors(),
                 QStringList{fileNameValidationErrorText(FileNameValidationError(kind),
                                                         f.scope->read(appLocalizationsProvider).l10n())});
        QVERIFY(f.infos().isEmpty());
    }

    // The server's message when it refuses; the operation's own text (and
    // a log entry) when a confirmed creation names no document.
    void aFailedCreationShowsWhy_data() {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << true << u"Vorlage existiert nicht mehr."_qs;
        QTest::newRow("no document") << false << u"Dokument konnte nicht aus Vorlage erstellt werden."_qs;
    }
    void aFailedCreationShowsWhy() {
        QFETCH(bool, refused);
        QFETCH(QString, text);
        TemplatesFixture f;
        // One handler serves both rows. The refused row gets an error with a message; the other
        // gets a default ProtoCommand, which reports no error but carries no payload to name a
        // document.
        f.answerCommand(communicator::DOC_COMMAND_CREATE_DOCUMENT_FROM_TEMPLATE,
                        [refused](devserver::Records&, const devserver::StoreCall&) {
                            if (refused)
                                return devserver::StoreAnswer::error(communicator::DATA_NOT_FOUND,
                                                                     "Vorlage existiert nicht mehr.");
                            return devserver::StoreAnswer{Reply::answer(communicator::ProtoCommand()), {}};
                        });
        DocumentsByFolder& documents =
            f.settled(f.scope->read(documentsByFolderProvider, DocumentsByFolderKey{f.subFolder, kTenant}));
        // Taken after the first load has settled, since a failed creation must leave this count
        // exactly as it is.
        const int runs = documents.runs();
        LogRecorder log;
        QVERIFY(!f.await<bool>([&](QObject* c, Callback<bool> done) {
            f.templates().createDocumentFromTemplate(u"Brief"_qs, f.subFolder, f.templateId, kTenant, c,
                                                     done);
        }));
        QCOMPARE(f.errors(), QStringList{text});
        QVERIFY(f.infos().isEmpty());
        QCOMPARE(documents.runs(), runs);
        const auto logged = log.at(LogLevel::error);
        // Searches for the one entry with this message and source and ignores other error entries,
        // so unrelated logging does not disturb the test.
        const bool named = std::any_of(logged.begin(), logged.end(), [](const DebugLogEntry& e) {
            return e.message == u"createDocumentFromTemplate failed"_qs &&
                   e.source == u"DocumentRepository/createDocumentFromTemplate"_qs;
        });
        // A refusal is an expected answer and must not be logged under this name: refused true
        // needs named false, and the confirmed answer without a document needs named true.
        QCOMPARE(named, !refused);
    }
};

ORV_TEST_MAIN(DocumentTemplatesTest)

} // namespace tst_document_templates

#include "tst_document_templates.moc"
