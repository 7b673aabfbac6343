#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "core/models/person_summary_model.h"
#include "core/navigation/search_category.h"
#include "modules/document/models/document_model.h"
#include "modules/event/models/appointment_summary_model.h"

namespace orv {

// The kind of a hit; the quick result panel lists only normal ones.
enum class SearchResultType { normal };

QString searchResultTypeName(SearchResultType type);

class ResultModel;
// The entry of every result list. Entries compare by identity: two hits
// made from equal records are still two entries.
using ResultEntry = std::shared_ptr<const ResultModel>;

// One hit of the search or one entry of a module result list. Immutable;
// made only by the fromModel of its kind.
class ResultModel {
public:
    virtual ~ResultModel() = default;
    ResultModel(const ResultModel&) = delete;
    ResultModel& operator=(const ResultModel&) = delete;

    // Unique in a list: the row key and what a selection is compared by.
    const QString& key() const { return m_key; }
    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    const std::optional<QString>& subtitle() const { return m_subtitle; }
    SearchCategory category() const { return m_category; }
    SearchResultType type() const { return m_type; }

protected:
    ResultModel(QString key, QString id, QString name, std::optional<QString> subtitle,
                SearchCategory category, SearchResultType type)
        : m_key(std::move(key)), m_id(std::move(id)), m_name(std::move(name)),
          m_subtitle(std::move(subtitle)), m_category(category), m_type(type) {}

private:
    QString m_key;
    QString m_id;
    QString m_name;
    std::optional<QString> m_subtitle;
    SearchCategory m_category;
    SearchResultType m_type;
};

class ResultPersonModel : public ResultModel {
public:
    // "persons:<id>"; first and last name with one blank between, always;
    // the birth date as dd.MM.yyyy or empty.
    static std::shared_ptr<const ResultPersonModel> fromModel(const PersonSummaryModel& model);
    const PersonSummaryModel& model() const { return m_model; }

private:
    ResultPersonModel(PersonSummaryModel model, QString key, QString id, QString name, QString subtitle);
    PersonSummaryModel m_model;
};

class ResultDocumentModel : public ResultModel {
public:
    // "<type>:documents:<id>" with the record's own id (also for a link);
    // "Unbenanntes Dokument" for a document without a name.
    static std::shared_ptr<const ResultDocumentModel>
    fromModel(const DocumentModel& model, SearchResultType type = SearchResultType::normal);
    const DocumentModel& model() const { return m_model; }

private:
    ResultDocumentModel(DocumentModel model, QString key, QString id, QString name,
                        std::optional<QString> subtitle, SearchResultType type);
    DocumentModel m_model;
};

class ResultAppointmentModel : public ResultModel {
public:
    // "events:<id>"; the tile formats the period itself, so no subtitle.
    static std::shared_ptr<const ResultAppointmentModel> fromModel(const AppointmentSummaryModel& model);
    const AppointmentSummaryModel& model() const { return m_model; }

private:
    ResultAppointmentModel(AppointmentSummaryModel model, QString key, QString id, QString name);
    AppointmentSummaryModel m_model;
};

} // namespace orv
