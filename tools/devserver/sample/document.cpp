#include <cstdint>

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QString>

#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/office_files.h"
#include "devserver/sample/sample.h"
#include "devserver/sample/search_sample.h"
#include "devserver/sample_data.h"
#include "document.pb.h"
#include "wire/any_codec.h"

namespace orv::devserver {

namespace {

using communicator::ProtoQuery;
using document::ProtoDocument;
using document::ProtoDocumentFolder;

constexpr const char* kFolderKind = "folder";
constexpr const char* kDocumentKind = FileTransfers::documentKind;
constexpr const char* kTemplateType = "template";
// The sample user's rights on folders: read, change, administer.
constexpr int kReadRight = 0;
constexpr int kWriteRight = 1;
constexpr int kAdminRight = 2;

struct SampleUser {
    int id;
    const char* name;
};
// The sample user and colleagues who created most of the records.
const SampleUser kUsers[] = {{int(SampleData::userId), SampleData::userName},
                             {1002, "Anna Keller"},
                             {1003, "Beat Meier"},
                             {1004, "Claudia Roth"}};

// A file kind: its extension and a small body of that kind.
struct FileKind {
    const char* ending;
    QByteArray (*body)(const QString& title);
};

QByteArray pdfBody(const QString& title) {
    // A one-page PDF whose cross-reference offsets are computed, so viewers
    // open it without repairing it.
    const QByteArray text = title.toLatin1().replace('(', ' ').replace(')', ' ').replace('\\', ' ');
    const QByteArray stream = "BT /F1 18 Tf 72 760 Td (" + text + ") Tj ET";
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 "
        "R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QByteArray textBody(const QString& title) {
    return (title + QStringLiteral("\n\nNotizen der Pfarrei, zum Ausprobieren.\n")).toUtf8();
}

QByteArray csvBody(const QString& title) {
    return (QStringLiteral("Titel;Datum;Betrag\n") + title + QStringLiteral(";2024-03-05;120.50\n")).toUtf8();
}

// The body of a document of the given ending: a small office file of its
// kind for "docx" and "xlsx", plain text otherwise.
QByteArray otherKindBody(const QString& title, QLatin1String ending) {
    if (ending == QLatin1String("docx"))
        return sampleDocx({title, QStringLiteral("Notizen der Pfarrei, zum Ausprobieren.")});
    if (ending == QLatin1String("xlsx"))
        return sampleXlsx({{QStringLiteral("Datum"), QStringLiteral("Kollekte"), QStringLiteral("Betrag")},
                           {QStringLiteral("2024-03-05"), title, QStringLiteral("120.50")}},
                          title);
    return textBody(title);
}

QByteArray htmlBody(const QString& title) {
    return (QStringLiteral("<!DOCTYPE html><html><body><h1>") + title.toHtmlEscaped() +
            QStringLiteral("</h1><p>Aushang</p></body></html>\n"))
        .toUtf8();
}

QByteArray pngBody() {
    // A church front under an evening sky, drawn pixel by pixel so that no
    // font or paint engine is needed: a picture the preview can show.
    constexpr int width = 320;
    constexpr int height = 220;
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const int shade = 120 + y * 100 / height;
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(shade / 2, shade * 3 / 4, shade + 35 > 255 ? 255 : shade + 35));
    }
    const auto fill = [&image](int left, int top, int right, int bottom, QRgb colour) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                image.setPixel(x, y, colour);
    };
    fill(0, 180, width, height, qRgb(70, 120, 60)); // meadow
    fill(110, 110, 250, 180, qRgb(230, 220, 200));  // nave
    fill(140, 50, 180, 180, qRgb(215, 205, 185));   // tower
    for (int row = 0; row < 30; ++row)              // spire
        fill(160 - row * 2 / 3, 20 + row, 160 + row * 2 / 3 + 1, 21 + row, qRgb(90, 60, 50));
    fill(158, 8, 162, 20, qRgb(200, 170, 60)); // cross
    fill(154, 12, 166, 15, qRgb(200, 170, 60));
    fill(150, 140, 170, 180, qRgb(110, 70, 40));  // door
    fill(200, 125, 215, 150, qRgb(90, 130, 190)); // window
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const FileKind kKinds[] = {{"pdf", &pdfBody}, {"txt", &textBody}, {"csv", &csvBody}, {"html", &htmlBody}};

const char* const kTopFolders[] = {"Verwaltung", "Seelsorge", "Liegenschaften", "Finanzen", "Kommunikation"};
const char* const kSubFolders[] = {"Protokolle", "Korrespondenz", "Verträge", "Berichte", "Archiv"};
const char* const kLeafFolders[] = {"2023", "2024", "2025"};
const char* const kDocumentNames[] = {"Protokoll", "Einladung", "Budget", "Aushang", "Bericht",
                                      "Offerte",   "Vertrag",   "Liste",  "Notiz",   "Jahresplan"};
const char* const kTemplateNames[] = {"Briefvorlage", "Protokollvorlage", "Aushangvorlage"};

// Every document of a folder in the caller's tenant, filtered by kind.
StoreAnswer documentsByFolder(Records& records, const StoreCall& call) {
    document::ProtoDocumentsByFolderRequest request;
    if (const auto failure = wire::unpackInto(call.query->data(), request))
        return StoreAnswer::error(communicator::VALIDATION_FAILED, *failure);
    std::vector<ProtoQuery> items;
    for (const auto& [id, record] : records.all(call.tenantId, kDocumentKind)) {
        ProtoDocument document;
        if (!record.UnpackTo(&document) || document.folder_id() != request.folder_id())
            continue;
        const bool isTemplate = document.type() == kTemplateType;
        if ((request.filter_type() == document::DOCUMENT && isTemplate) ||
            (request.filter_type() == document::TEMPLATE && !isTemplate))
            continue;
        ProtoQuery& item = items.emplace_back();
        item.set_action(call.query->action());
        *item.mutable_data() = record;
    }
    return {test::Reply::stream(std::move(items)), {}};
}

StoreAnswer documentsByIds(Records& records, const StoreCall& call) {
    document::ProtoDocumentsByIdsRequest request;
    if (const auto failure = wire::unpackInto(call.query->data(), request))
        return StoreAnswer::error(communicator::VALIDATION_FAILED, *failure);
    document::ProtoDocumentsByIdsResponse response;
    for (int id : request.document_ids()) {
        if (const auto document = records.get<ProtoDocument>(call.tenantId, kDocumentKind, id))
            *response.add_documents() = *document;
    }
    ProtoQuery answer;
    answer.set_action(call.query->action());
    *answer.mutable_data() = wire::pack(response);
    return {test::Reply::answer(std::move(answer)), {}};
}

// The caller's first limit documents (not templates) as the search finds
// them, by name and description. A search answers with candidates (ids
// only), a history with whole records.
std::vector<SearchCandidate> documentCandidates(Records& records, const StoreCall& call, bool idsOnly,
                                                std::size_t limit = SIZE_MAX) {
    std::vector<SearchCandidate> out;
    for (const auto& [id, record] : records.all(call.tenantId, kDocumentKind)) {
        if (out.size() == limit)
            break;
        ProtoDocument document;
        if (!record.UnpackTo(&document) || document.type() == kTemplateType)
            continue;
        ProtoDocument candidate;
        candidate.set_id(document.id());
        out.push_back({QString::fromStdString(document.name() + " " + document.description()),
                       idsOnly ? wire::pack(candidate) : record});
    }
    return out;
}

// The top of the folder tree that holds the document.
StoreAnswer rootFolderByDocument(Records& records, const StoreCall& call) {
    const auto document = records.get<ProtoDocument>(call.tenantId, kDocumentKind, call.query->get_id());
    if (!document)
        return StoreAnswer::error(communicator::DATA_NOT_FOUND,
                                  "document " + std::to_string(call.query->get_id()) + " does not exist");
    std::optional<ProtoDocumentFolder> folder =
        records.get<ProtoDocumentFolder>(call.tenantId, kFolderKind, document->folder_id());
    // Parents are created before their children, so the walk ends.
    while (folder && folder->parent_id() != 0) {
        auto parent = records.get<ProtoDocumentFolder>(call.tenantId, kFolderKind, folder->parent_id());
        if (!parent)
            break;
        folder = std::move(parent);
    }
    if (!folder)
        return StoreAnswer::error(communicator::DATA_NOT_FOUND, "the document's folder does not exist");
    ProtoQuery answer;
    answer.set_action(call.query->action());
    *answer.mutable_data() = wire::pack(*folder);
    return {test::Reply::answer(std::move(answer)), {}};
}

// Seeds one tenant: a tree three levels deep (more top folders when
// large), documents of several kinds in every folder and templates in a
// root folder of their own.
class TenantSeeder {
public:
    TenantSeeder(Records& records, const SampleTenant& tenant, std::mt19937& random, bool large)
        : m_records(records), m_tenant(tenant), m_random(random), m_large(large) {}

    using Bodies = std::vector<std::pair<qint64, QByteArray>>;
    // The documents' bytes, for the files part outside the store's lock.
    Bodies takeBodies() { return std::move(m_bodies); }

    void seed() {
        const int tops = m_large ? 60 : 3;
        const int subsPerTop = m_large ? 5 : 2;
        const int leavesPerSub = m_large ? 3 : 2;
        const int documentsPerFolder = m_large ? 3 : 4;
        for (int t = 0; t < tops; ++t) {
            QString topName = QString::fromLatin1(kTopFolders[t % std::size(kTopFolders)]);
            if (t >= int(std::size(kTopFolders)))
                topName += QStringLiteral(" %1").arg(t / int(std::size(kTopFolders)) + 1);
            // The third top folder and its tree the sample user may only
            // change, not administer; one branch of it only read.
            const int topRight = t == 2 ? kWriteRight : kAdminRight;
            const int top = folder(topName, 0, topRight);
            if (t == 0)
                m_firstTop = top;
            if (t == 1)
                m_templatesTop = top;
            addDocuments(top, documentsPerFolder);
            for (int s = 0; s < subsPerTop; ++s) {
                const int subRight = t == 2 && s == 1 ? kReadRight : topRight;
                const int sub =
                    folder(QString::fromLatin1(kSubFolders[s % std::size(kSubFolders)]), top, subRight);
                addDocuments(sub, documentsPerFolder);
                for (int l = 0; l < leavesPerSub; ++l) {
                    const int leaf =
                        folder(QString::fromLatin1(kLeafFolders[l % std::size(kLeafFolders)]), sub, subRight);
                    // A large parish keeps its bulk in one busy folder per year.
                    addDocuments(leaf, m_large && t == 0 && s == 0 ? 2000 : documentsPerFolder);
                }
            }
        }
        const int templates = folder(QStringLiteral("Vorlagen"), 0, kAdminRight);
        for (const char* name : kTemplateNames)
            addDocument(templates, QString::fromLatin1(name), kKinds[0], kTemplateType);
        addDocuments(templates, 1);
        seedSearchExamples();
        seedPicture();
        seedFolderTemplates(templates);
        seedOtherKinds();
    }

    // A root folder of another parish that shares it with this one, with a
    // subfolder and a few documents: the tree shows that parish as a
    // second tenant node. The sample user may change it, not administer it.
    // Drawn without the random source, so the other records stay as they
    // were.
    void seedSharedIn(const SampleTenant& from) {
        const auto sharedFolder = [&](const char* name, int parentId) {
            ProtoDocumentFolder record;
            record.set_name(name);
            if (parentId != 0)
                record.set_parent_id(parentId);
            record.set_tenant_id(from.id);
            record.set_tenant_name(from.name.toStdString());
            record.set_created_dateonly(19800);
            record.set_created_user_id(kUsers[2].id);
            record.set_deleted(false);
            record.set_right(kWriteRight);
            return int(m_records.insert(m_tenant.id, kFolderKind, record));
        };
        const auto sharedDocument = [&](int folderId, const char* name, const FileKind& kind) {
            ProtoDocument record;
            record.set_name(name);
            record.set_ending(kind.ending);
            record.set_folder_id(folderId);
            record.set_document_tenant_id(from.id);
            record.set_created_date(1717236000000LL); // 1 June 2024
            record.set_created_user_id(kUsers[2].id);
            record.set_created_user_name(kUsers[2].name);
            record.set_changed_date(1717236000000LL);
            record.set_changed_user_id(kUsers[2].id);
            record.set_changed_user_name(kUsers[2].name);
            const qint64 id = m_records.insert(m_tenant.id, kDocumentKind, record);
            m_bodies.push_back({id, kind.body(QString::fromLatin1(name))});
        };
        const int root = sharedFolder("Gemeinsame Anlässe", 0);
        const int sub = sharedFolder("Firmung", root);
        sharedDocument(root, "Pfarreiblatt gemeinsam", kKinds[0]);
        sharedDocument(sub, "Firmweg Ablauf", kKinds[0]);
        sharedDocument(sub, "Firmlinge", kKinds[2]);
    }

private:
    int folder(const QString& name, int parentId, int right) {
        ProtoDocumentFolder record;
        record.set_name(name.toStdString());
        if (parentId != 0)
            record.set_parent_id(parentId);
        record.set_tenant_id(m_tenant.id);
        record.set_tenant_name(m_tenant.name.toStdString());
        record.set_created_dateonly(19000 + int(m_random() % 1500));
        record.set_created_user_id(user().id);
        record.set_deleted(false);
        record.set_release_web_intern(m_random() % 3 == 0);
        record.set_release_web_public(m_random() % 5 == 0);
        record.set_right(right);
        record.set_timestamp(std::string("\x00\x00\x00\x00\x00\x00\x07\xd1", 8));
        return int(m_records.insert(m_tenant.id, kFolderKind, record));
    }

    void addDocuments(int folderId, int count) {
        for (int i = 0; i < count; ++i) {
            QString name = QString::fromLatin1(kDocumentNames[m_random() % std::size(kDocumentNames)]);
            if (i >= int(std::size(kDocumentNames)) / 2)
                name += QStringLiteral(" %1").arg(i + 1);
            addDocument(folderId, name, kKinds[m_random() % std::size(kKinds)], nullptr);
        }
    }

    void addDocument(int folderId, const QString& name, const FileKind& kind, const char* type) {
        const SampleUser& creator = user();
        const SampleUser& editor = user();
        // Seed dates lie in 2023 and 2024.
        const qint64 created = 1672531200000LL + qint64(m_random() % 31536000) * 1000;
        ProtoDocument record;
        record.set_name(name.toStdString());
        record.set_ending(kind.ending);
        record.set_folder_id(folderId);
        record.set_document_tenant_id(m_tenant.id);
        record.set_created_date(created);
        record.set_created_user_id(creator.id);
        record.set_created_user_name(creator.name);
        record.set_changed_date(created + qint64(m_random() % 31536000) * 1000);
        record.set_changed_user_id(editor.id);
        record.set_changed_user_name(editor.name);
        record.set_pdf(m_random() % 4 == 0);
        if (type)
            record.set_type(type);
        const qint64 id = m_records.insert(m_tenant.id, kDocumentKind, record);
        m_bodies.push_back({id, kind.body(name)});
    }

    const SampleUser& user() { return kUsers[m_random() % std::size(kUsers)]; }

    // Templates kept in the second root folder itself (the first stays
    // without any), so that creating a document from a template there
    // offers a text document, a spreadsheet and a link to a template of the
    // templates folder. Last and drawn without the random source, so the
    // other records stay as they were.
    void seedFolderTemplates(int templatesFolder) {
        const auto store = [&](const std::string& name, const FileKind& kind, std::optional<int> origId) {
            ProtoDocument record;
            record.set_name(name);
            record.set_ending(kind.ending);
            record.set_type(kTemplateType);
            record.set_folder_id(m_templatesTop);
            record.set_document_tenant_id(m_tenant.id);
            record.set_created_date(1709626500000LL);
            record.set_created_user_id(int(SampleData::userId));
            record.set_created_user_name(SampleData::userName);
            if (origId)
                record.set_orig_id(*origId);
            const qint64 id = m_records.insert(m_tenant.id, kDocumentKind, record);
            m_bodies.push_back({id, kind.body(QString::fromStdString(name))});
        };
        store("Brief an Mitglieder", kKinds[1], std::nullopt);
        store("Budgetvorlage", kKinds[2], std::nullopt);
        std::optional<std::pair<qint64, std::string>> original;
        for (const auto& [id, any] : m_records.all(m_tenant.id, kDocumentKind)) {
            ProtoDocument record;
            if (any.UnpackTo(&record) && record.folder_id() == templatesFolder &&
                record.type() == kTemplateType) {
                original = {id, record.name()};
                break;
            }
        }
        if (original)
            store(original->second + " (Verknüpfung)", kKinds[0], int(original->first));
        seedTemplateLinks(m_records, m_tenant.id);
    }

    // An office document, a spreadsheet and a file without extension in the
    // first folder, so that its list shows every kind of row. The office
    // files are real ones, made here, so that an office program opens them
    // and the edit round trip can be tried with them. Last and drawn
    // without the random source, so the other records stay as they were.
    void seedOtherKinds() {
        const std::pair<const char*, const char*> kinds[] = {
            {"Sitzungsnotizen", "docx"}, {"Kollektenliste", "xlsx"}, {"LIESMICH", ""}};
        for (const auto& [name, ending] : kinds) {
            ProtoDocument record;
            record.set_name(name);
            record.set_ending(ending);
            record.set_folder_id(m_firstTop);
            record.set_document_tenant_id(m_tenant.id);
            record.set_created_date(1709626500000LL);
            record.set_created_user_id(int(SampleData::userId));
            record.set_created_user_name(SampleData::userName);
            record.set_changed_date(1709626500000LL);
            record.set_changed_user_id(int(SampleData::userId));
            record.set_changed_user_name(SampleData::userName);
            const qint64 id = m_records.insert(m_tenant.id, kDocumentKind, record);
            m_bodies.push_back({id, otherKindBody(QString::fromLatin1(name), QLatin1String(ending))});
        }
    }

    // A picture in the first folder, for the image preview. Last and drawn
    // without the random source, so the other records stay as they were.
    void seedPicture() {
        ProtoDocument record;
        record.set_name("Kirchenansicht");
        record.set_ending("png");
        record.set_description("Ansicht von Süden");
        record.set_folder_id(m_firstTop);
        record.set_document_tenant_id(m_tenant.id);
        record.set_created_date(1714557600000LL); // 1 May 2024
        record.set_created_user_id(kUsers[1].id);
        record.set_created_user_name(kUsers[1].name);
        record.set_changed_date(1729989000000LL); // 27 October 2024
        record.set_changed_user_id(int(SampleData::userId));
        record.set_changed_user_name(SampleData::userName);
        const qint64 id = m_records.insert(m_tenant.id, kDocumentKind, record);
        m_bodies.push_back({id, pngBody()});
    }

    // What the document search must sort out, found by "Gemeindebrief": a
    // document, a link to it (listed as itself), and a document of another
    // tenant filed in this tenant's tree (never listed). Drawn without the
    // random source, so the other records stay as they were.
    void seedSearchExamples() {
        ProtoDocumentFolder top;
        top.set_name("Gemeindebrief");
        top.set_tenant_id(m_tenant.id);
        top.set_tenant_name(m_tenant.name.toStdString());
        top.set_created_user_id(int(SampleData::userId));
        top.set_deleted(false);
        top.set_right(2);
        const int folderId = int(m_records.insert(m_tenant.id, kFolderKind, top));
        const auto store = [&](const std::string& name, int tenantId, std::optional<int> origId) {
            ProtoDocument record;
            record.set_name(name);
            record.set_ending("pdf");
            record.set_description("Ausgabe Frühling");
            record.set_folder_id(folderId);
            record.set_document_tenant_id(tenantId);
            record.set_created_user_id(int(SampleData::userId));
            record.set_created_user_name(SampleData::userName);
            if (origId)
                record.set_orig_id(*origId);
            const qint64 id = m_records.insert(m_tenant.id, kDocumentKind, record);
            m_bodies.push_back({id, pdfBody(QString::fromStdString(name))});
            return int(id);
        };
        const int original = store("Gemeindebrief", m_tenant.id, std::nullopt);
        store("Gemeindebrief (Verknüpfung)", m_tenant.id, original);
        store("Gemeindebrief der Nachbarpfarrei", m_tenant.id + 1000, std::nullopt);
    }

    Records& m_records;
    const SampleTenant& m_tenant;
    std::mt19937& m_random;
    bool m_large;
    int m_firstTop = 0;
    int m_templatesTop = 0;
    Bodies m_bodies;
};

// The server owns a document's dates and last editor: a change keeps the
// creation and stamps the change, as an upload does.
RecordStore::Handler documentCommand() {
    return [generic = RecordStore::recordCommand(kDocumentKind, ProtoDocument::default_instance())](
               Records& records, const StoreCall& call) {
        ProtoDocument record;
        const communicator::ProtoOperation operation = call.command->operation();
        if (operation == communicator::CRUD_DELETE || wire::unpackInto(call.command->data(), record))
            return generic(records, call);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const std::optional<ProtoDocument> stored =
            operation == communicator::CRUD_UPDATE
                ? records.get<ProtoDocument>(call.tenantId, kDocumentKind, record.id())
                : std::nullopt;
        if (stored) {
            record.clear_created_date();
            record.clear_created_user_id();
            record.clear_created_user_name();
            if (stored->has_created_date())
                record.set_created_date(stored->created_date());
            if (stored->has_created_user_id())
                record.set_created_user_id(stored->created_user_id());
            if (stored->has_created_user_name())
                record.set_created_user_name(stored->created_user_name());
        } else {
            record.set_created_date(now);
            record.set_created_user_id(int(SampleData::userId));
            record.set_created_user_name(SampleData::userName);
        }
        record.set_changed_date(now);
        record.set_changed_user_id(int(SampleData::userId));
        record.set_changed_user_name(SampleData::userName);
        communicator::ProtoCommand stamped = *call.command;
        *stamped.mutable_data() = wire::pack(record);
        StoreCall again = call;
        again.command = &stamped;
        return generic(records, again);
    };
}

} // namespace

QByteArray samplePdf(const QString& title) {
    return pdfBody(title);
}

void installDocumentSample(RecordStore& store, FileTransfers& files, const SampleOptions& options) {
    installDocumentRightsSample(store);
    installDocumentTemplateSample(store, files);
    store.onQuery(communicator::DOC_QUERY_ROOT_FOLDER_BY_DOCUMENT_ID, &rootFolderByDocument);
    store.onQuery(communicator::DOC_QUERY_DOCUMENT_BY_ID,
                  RecordStore::recordById(kDocumentKind, ProtoDocument::default_instance()));
    store.onQuery(communicator::DOC_QUERY_DOCUMENTS_BY_IDS, &documentsByIds);
    store.onQueryStream(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT, RecordStore::listOf(kFolderKind));
    store.onQueryStream(communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER, &documentsByFolder);
    // Folder add, change, move and delete; every open live call hears of
    // it, so a second client's tree follows.
    store.onCommand(communicator::DOC_COMMAND_DOCUMENT_FOLDER,
                    RecordStore::recordCommand(kFolderKind, ProtoDocumentFolder::default_instance()));
    // Move, rename, copy, delete and the web switch of a document.
    store.onCommand(communicator::DOC_COMMAND_DOCUMENT, documentCommand());
    store.onQueryStream(
        communicator::DOC_QUERY_STREAM_SEARCH_RESULTS, [](Records& records, const StoreCall& call) {
            return StoreAnswer{searchAnswer(documentCandidates(records, call, true), *call.query), {}};
        });
    store.onQueryStream(
        communicator::DOC_QUERY_STREAM_SEARCH_HISTORY, [](Records& records, const StoreCall& call) {
            return StoreAnswer{
                historyAnswer(documentCandidates(records, call, false, historyEntries), *call.query), {}};
        });

    // Every upload comes from the one sample user.
    files.setUploadStamp([](int tenantId, ProtoDocument& record) {
        record.set_document_tenant_id(tenantId);
        record.set_changed_user_id(int(SampleData::userId));
        record.set_changed_user_name(SampleData::userName);
        if (!record.has_created_user_id()) {
            record.set_created_user_id(int(SampleData::userId));
            record.set_created_user_name(SampleData::userName);
        }
    });

    std::mt19937 random = sampleRandom("document");
    for (const SampleTenant& tenant : SampleData::tenants()) {
        const TenantSeeder::Bodies bodies = store.withRecords([&](Records& records) {
            TenantSeeder seeder(records, tenant, random, options.large);
            seeder.seed();
            // The first parish sees a root folder the second one shares.
            if (tenant.id == SampleData::tenants().front().id && SampleData::tenants().size() > 1)
                seeder.seedSharedIn(SampleData::tenants().at(1));
            return seeder.takeBodies();
        });
        for (const auto& [id, bytes] : bodies)
            files.putBytes(tenant.id, id, bytes);
    }
}

} // namespace orv::devserver
