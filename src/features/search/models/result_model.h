#pragma once

#include <memory>
#include <optional>

#include <QMap>
#include <QString>
#include <QVariant>

#include "features/search/models/search_category.h"

namespace orv {

class AppLocalizations;

// The kind of a hit; the quick result panel lists only normal ones.
enum class SearchResultType { normal };

QString searchResultTypeName(SearchResultType type);

class ResultModel;
// The entry of every result list. Entries compare by identity: two hits
// made from equal records are still two entries.
using ResultEntry = std::shared_ptr<const ResultModel>;

// What a result tile shows of a hit, worked out once so that the tile
// widgets and the list delegate draw the same texts.
struct ResultTileContent {
    enum class Kind { person, document, appointment, plain };

    Kind kind = Kind::plain;
    QString title;
    QString subtitle;
    // Documents only: the extension or type the file-type icon is chosen by.
    QString fileType;

    bool operator==(const ResultTileContent&) const = default;
};

// Where opening a hit from the search leads: a route by its name (so that
// no value of the hit can change the route) or a location, each pushed over
// the current page; or nowhere.
struct ResultOpenTarget {
    enum class Kind {
        none,            // no page of its own
        unknownFileType, // a document without extension: nothing opens
        namedRoute,
        location,
    };

    Kind kind = Kind::none;
    // The route's name, or the location.
    QString route = {};
    QMap<QString, QString> params = {};
    QMap<QString, QString> query = {};
    QVariant extra = {};
};

// One hit of the search or one entry of a module result list. Immutable;
// made only by the fromModel of its kind. The module that owns a category
// gives its hits what the search shows of them and where they open; a hit
// that says nothing is a plain row that opens nothing.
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

    // The tile of the hit in the language given; a plain row of name and
    // subtitle unless the hit's kind says otherwise.
    virtual ResultTileContent tileContent(const AppLocalizations& l10n) const;
    // Whether a tile made for other shows this hit alike. Asked only for a
    // hit of the same type, key, name, subtitle, category and result type.
    virtual bool showsSameAs(const ResultModel& other) const;
    // Where the hit opens from a search of the tenant.
    virtual ResultOpenTarget openTarget(int tenantId) const;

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

} // namespace orv
