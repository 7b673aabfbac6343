#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "shared/controls/tree/super_node_key.h"

namespace orv {

// What the module gives for a node, with its display flags.
struct TreeNodeFields {
    qint64 id = 0;
    int type = 0; // beside the id, so a node's key and parent are read from one cache line
    std::optional<qint64> parentId{};
    std::optional<int> parentType{};
    QString title{};
    char32_t icon = 0;              // code point in the icon font
    quint32 iconColor = 0xff000000; // ARGB, laid out as QRgb
    QVariant payload{};             // carried along, never read by the tree
    bool isSelected = false;
    bool isSelectable = true;
    bool isChecked = false;
    bool isExpanded = false;
};

// Where a node stands in the tree, as the controller last worked it out.
// Kept apart from the module's fields so that placing a node does not copy
// them, and changing a flag does not copy this.
struct TreePlacement {
    TreePlacement() {} // not "= default": that would zero the whole object first
    TreePlacement(const TreePlacement&) = default;
    TreePlacement(TreePlacement&&) = default;
    TreePlacement& operator=(const TreePlacement&) = default;
    TreePlacement& operator=(TreePlacement&&) = default;
    ~TreePlacement(); // unlinks a long path without recursing once per level

    std::optional<qint64> rootId{};
    std::optional<int> rootType{};
    std::optional<qint64> sectionRootId{};
    std::optional<int> sectionRootType{};
    std::optional<QString> sectionRootTitle{};
    // The children's keys in display order, as of the controller's last
    // change of this list. They tell whether a row has children and in which
    // order they come; a child's current state is read through the
    // controller by its key.
    QList<TreeKey> children{};
    // The path: the parent's placement as it was when this node was placed,
    // then this node's own segment: the given text (a null one adds none),
    // else the trimmed title of the fields the node was placed with (a blank
    // one adds none). So a path costs no copy of the titles above it, and
    // placing a node reads no title.
    std::shared_ptr<const TreePlacement> pathParent{};
    QString pathSegment{};
    std::shared_ptr<const TreeNodeFields> pathTitleOf{};
};

// Asks for the cache lines of an object made by make_shared, with its use
// count just before it. Only a hint: any address will do.
template <class T> void prefetchShared(const T* object) {
#if defined(__GNUC__)
    if (object) {
        const char* at = reinterpret_cast<const char*>(object) - 16;
        for (size_t line = 0; line < sizeof(T) + 16; line += 64)
            __builtin_prefetch(at + line, 1);
    }
#else
    Q_UNUSED(object);
#endif
}

// An immutable tree node with its node type erased. Copies share their
// parts, so handing nodes around (lookups, notifications) is cheap.
class TreeNodeValue {
public:
    TreeNodeValue() = default;
    explicit TreeNodeValue(std::shared_ptr<const TreeNodeFields> fields,
                           std::shared_ptr<const TreePlacement> placement = {})
        : m_d(std::move(fields)), m_p(std::move(placement)) {}

    bool isNull() const { return !m_d; }
    const TreeNodeFields& fields() const { return *m_d; }
    const TreeNodeFields* operator->() const { return m_d.get(); }
    const std::shared_ptr<const TreeNodeFields>& fieldsPtr() const { return m_d; }
    // An empty placement when the controller has not placed the node.
    const TreePlacement& placement() const;
    const std::shared_ptr<const TreePlacement>& placementPtr() const { return m_p; }

    TreeKey key() const { return {m_d->id, m_d->type}; }
    // Asks for the fields' cache lines ahead of a read, with the use count
    // that make_shared keeps just before them: a pass over a large tree
    // then does not wait on memory once per node.
    void prefetch() const { prefetchShared(m_d.get()); }
    // Present only when both parent id and parent type are.
    std::optional<TreeKey> parentKey() const {
        if (!m_d->parentId || !m_d->parentType)
            return std::nullopt;
        return TreeKey{*m_d->parentId, *m_d->parentType};
    }
    // The trimmed, non-empty titles from the root down to this node.
    QStringList pathSegments() const;

    // Changed copies: edit receives the copied part.
    template <class Edit> TreeNodeValue with(Edit&& edit) const {
        auto copy = std::make_shared<TreeNodeFields>(*m_d);
        std::forward<Edit>(edit)(*copy);
        return TreeNodeValue(std::move(copy), m_p);
    }
    // The same fields with another placement; the moved-from value is empty.
    TreeNodeValue placedAt(std::shared_ptr<const TreePlacement> placement) && {
        return TreeNodeValue(std::move(m_d), std::move(placement));
    }
    // The placement alone; the moved-from value is empty.
    std::shared_ptr<const TreePlacement> takePlacement() && {
        m_d.reset();
        return std::move(m_p);
    }
    template <class Edit> TreeNodeValue withPlacement(Edit&& edit) const {
        auto copy = m_p ? std::make_shared<TreePlacement>(*m_p) : std::make_shared<TreePlacement>();
        std::forward<Edit>(edit)(*copy);
        return TreeNodeValue(m_d, std::move(copy));
    }

private:
    std::shared_ptr<const TreeNodeFields> m_d;
    std::shared_ptr<const TreePlacement> m_p;
};

// Sets a placement's path to the given segments.
void setTreePath(TreePlacement& placement, const QStringList& segments);

// One node of a module's tree, typed by the module's node-type enumeration.
template <SuperTreeNodeType T> class SuperTreeNode {
public:
    using Key = SuperNodeKey<T>;

    // What a module gives when it builds a node; id, title and type are
    // required, everything else may stay at its default.
    struct Fields {
        qint64 id = 0;
        std::optional<qint64> parentId{};
        std::optional<T> parentType{};
        QString title{};
        char32_t icon = 0;
        quint32 iconColor = 0xff000000;
        QVariant payload{};
        T type{};
        bool isSelected = false;
        bool isSelectable = true;
        bool isChecked = false;
        bool isExpanded = false;
    };

    // The arguments of copyWith: each one given replaces its field, one left
    // out keeps it, so a field can never be cleared through copyWith.
    struct CopyWith {
        std::optional<QList<Key>> children{};
        std::optional<bool> isChecked{};
        std::optional<bool> isExpanded{};
        std::optional<bool> isSelected{};
        std::optional<qint64> parentId{};
        std::optional<T> parentType{};
        std::optional<QStringList> pathSegments{};
        std::optional<qint64> rootId{};
        std::optional<T> rootType{};
        std::optional<qint64> sectionRootId{};
        std::optional<QString> sectionRootTitle{};
        std::optional<T> sectionRootType{};
        std::optional<QString> title{};
    };

    explicit SuperTreeNode(const Fields& f)
        : m_v(std::make_shared<const TreeNodeFields>(TreeNodeFields{
              .id = f.id,
              .type = static_cast<int>(f.type),
              .parentId = f.parentId,
              .parentType = toRaw(f.parentType),
              .title = f.title,
              .icon = f.icon,
              .iconColor = f.iconColor,
              .payload = f.payload,
              .isSelected = f.isSelected,
              .isSelectable = f.isSelectable,
              .isChecked = f.isChecked,
              .isExpanded = f.isExpanded,
          })) {}
    explicit SuperTreeNode(TreeNodeValue value) : m_v(std::move(value)) {}

    const TreeNodeValue& value() const { return m_v; }

    qint64 id() const { return m_v->id; }
    std::optional<qint64> parentId() const { return m_v->parentId; }
    std::optional<T> parentType() const { return fromRaw(m_v->parentType); }
    std::optional<qint64> rootId() const { return m_v.placement().rootId; }
    std::optional<T> rootType() const { return fromRaw(m_v.placement().rootType); }
    std::optional<qint64> sectionRootId() const { return m_v.placement().sectionRootId; }
    std::optional<T> sectionRootType() const { return fromRaw(m_v.placement().sectionRootType); }
    std::optional<QString> sectionRootTitle() const { return m_v.placement().sectionRootTitle; }
    const QString& title() const { return m_v->title; }
    char32_t icon() const { return m_v->icon; }
    quint32 iconColor() const { return m_v->iconColor; }
    const QVariant& payload() const { return m_v->payload; }
    T type() const { return static_cast<T>(m_v->type); }
    QList<Key> children() const {
        const QList<TreeKey>& raw = m_v.placement().children;
        QList<Key> out;
        out.reserve(raw.size());
        for (const TreeKey& c : raw)
            out.append(Key::fromRaw(c));
        return out;
    }
    bool isSelected() const { return m_v->isSelected; }
    bool isSelectable() const { return m_v->isSelectable; }
    bool isChecked() const { return m_v->isChecked; }
    bool isExpanded() const { return m_v->isExpanded; }
    QStringList pathSegments() const { return m_v.pathSegments(); }

    Key key() const { return {id(), type()}; }
    std::optional<Key> parentKey() const {
        const auto raw = m_v.parentKey();
        return raw ? std::optional<Key>(Key::fromRaw(*raw)) : std::nullopt;
    }

    SuperTreeNode copyWith(const CopyWith& a) const {
        TreeNodeValue v = m_v;
        if (a.isChecked || a.isExpanded || a.isSelected || a.parentId || a.parentType || a.title) {
            v = v.with([&](TreeNodeFields& f) {
                assign(f.isChecked, a.isChecked);
                assign(f.isExpanded, a.isExpanded);
                assign(f.isSelected, a.isSelected);
                if (a.parentId)
                    f.parentId = a.parentId;
                if (a.parentType)
                    f.parentType = static_cast<int>(*a.parentType);
                assign(f.title, a.title);
            });
        }
        if (a.children || a.pathSegments || a.rootId || a.rootType || a.sectionRootId || a.sectionRootTitle ||
            a.sectionRootType) {
            v = v.withPlacement([&](TreePlacement& p) {
                if (a.children) {
                    p.children.clear();
                    p.children.reserve(a.children->size());
                    for (const Key& c : *a.children)
                        p.children.append(c.raw());
                }
                if (a.pathSegments)
                    setTreePath(p, *a.pathSegments);
                if (a.rootId)
                    p.rootId = a.rootId;
                if (a.rootType)
                    p.rootType = static_cast<int>(*a.rootType);
                if (a.sectionRootId)
                    p.sectionRootId = a.sectionRootId;
                if (a.sectionRootTitle)
                    p.sectionRootTitle = a.sectionRootTitle;
                if (a.sectionRootType)
                    p.sectionRootType = static_cast<int>(*a.sectionRootType);
            });
        }
        return SuperTreeNode(std::move(v));
    }

private:
    static std::optional<int> toRaw(std::optional<T> t) {
        return t ? std::optional<int>(static_cast<int>(*t)) : std::nullopt;
    }
    static std::optional<T> fromRaw(std::optional<int> t) {
        return t ? std::optional<T>(static_cast<T>(*t)) : std::nullopt;
    }
    template <class V> static void assign(V& field, const std::optional<V>& arg) {
        if (arg)
            field = *arg;
    }

    TreeNodeValue m_v;
};

} // namespace orv
