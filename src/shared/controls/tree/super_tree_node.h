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

struct TreeNodeFields;

// An immutable tree node with its node type erased. Copies share one set of
// fields, so handing nodes around (children lists, notifications) is cheap.
class TreeNodeValue {
public:
    TreeNodeValue() = default;
    explicit TreeNodeValue(std::shared_ptr<const TreeNodeFields> fields) : m_d(std::move(fields)) {}

    bool isNull() const { return !m_d; }
    const TreeNodeFields& fields() const { return *m_d; }
    const TreeNodeFields* operator->() const { return m_d.get(); }

    TreeKey key() const;
    // Present only when both parent id and parent type are.
    std::optional<TreeKey> parentKey() const;

    // A changed copy: edit receives the copied fields.
    template <class Edit> TreeNodeValue with(Edit&& edit) const;

private:
    std::shared_ptr<const TreeNodeFields> m_d;
};

// Every field of a node. Root, section root, children and path are derived
// by the tree controller; a module sets the others.
struct TreeNodeFields {
    qint64 id = 0;
    std::optional<qint64> parentId{};
    std::optional<int> parentType{};
    std::optional<qint64> rootId{};
    std::optional<int> rootType{};
    std::optional<qint64> sectionRootId{};
    std::optional<int> sectionRootType{};
    std::optional<QString> sectionRootTitle{};
    QString title{};
    char32_t icon = 0;              // code point in the icon font
    quint32 iconColor = 0xff000000; // ARGB, laid out as QRgb
    QVariant payload{};             // carried along, never read by the tree
    int type = 0;
    // The children as they were when the controller last rebuilt this list:
    // their order and existence only; read a child's current state through
    // the controller by its key.
    QList<TreeNodeValue> children{};
    bool isSelected = false;
    bool isSelectable = true;
    bool isChecked = false;
    bool isExpanded = false;
    QStringList pathSegments{};
};

inline TreeKey TreeNodeValue::key() const {
    return {m_d->id, m_d->type};
}

inline std::optional<TreeKey> TreeNodeValue::parentKey() const {
    if (!m_d->parentId || !m_d->parentType)
        return std::nullopt;
    return TreeKey{*m_d->parentId, *m_d->parentType};
}

template <class Edit> TreeNodeValue TreeNodeValue::with(Edit&& edit) const {
    auto copy = std::make_shared<TreeNodeFields>(*m_d);
    std::forward<Edit>(edit)(*copy);
    return TreeNodeValue(std::move(copy));
}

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
        std::optional<QList<SuperTreeNode>> children{};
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
              .parentId = f.parentId,
              .parentType = toRaw(f.parentType),
              .title = f.title,
              .icon = f.icon,
              .iconColor = f.iconColor,
              .payload = f.payload,
              .type = static_cast<int>(f.type),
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
    std::optional<qint64> rootId() const { return m_v->rootId; }
    std::optional<T> rootType() const { return fromRaw(m_v->rootType); }
    std::optional<qint64> sectionRootId() const { return m_v->sectionRootId; }
    std::optional<T> sectionRootType() const { return fromRaw(m_v->sectionRootType); }
    std::optional<QString> sectionRootTitle() const { return m_v->sectionRootTitle; }
    const QString& title() const { return m_v->title; }
    char32_t icon() const { return m_v->icon; }
    quint32 iconColor() const { return m_v->iconColor; }
    const QVariant& payload() const { return m_v->payload; }
    T type() const { return static_cast<T>(m_v->type); }
    QList<SuperTreeNode> children() const {
        QList<SuperTreeNode> out;
        out.reserve(m_v->children.size());
        for (const TreeNodeValue& c : m_v->children)
            out.append(SuperTreeNode(c));
        return out;
    }
    bool isSelected() const { return m_v->isSelected; }
    bool isSelectable() const { return m_v->isSelectable; }
    bool isChecked() const { return m_v->isChecked; }
    bool isExpanded() const { return m_v->isExpanded; }
    const QStringList& pathSegments() const { return m_v->pathSegments; }

    Key key() const { return {id(), type()}; }
    std::optional<Key> parentKey() const {
        const auto raw = m_v.parentKey();
        return raw ? std::optional<Key>(Key::fromRaw(*raw)) : std::nullopt;
    }

    SuperTreeNode copyWith(const CopyWith& a) const {
        return SuperTreeNode(m_v.with([&](TreeNodeFields& f) {
            if (a.children) {
                f.children.clear();
                f.children.reserve(a.children->size());
                for (const SuperTreeNode& c : *a.children)
                    f.children.append(c.value());
            }
            assign(f.isChecked, a.isChecked);
            assign(f.isExpanded, a.isExpanded);
            assign(f.isSelected, a.isSelected);
            if (a.parentId)
                f.parentId = a.parentId;
            if (a.parentType)
                f.parentType = static_cast<int>(*a.parentType);
            assign(f.pathSegments, a.pathSegments);
            if (a.rootId)
                f.rootId = a.rootId;
            if (a.rootType)
                f.rootType = static_cast<int>(*a.rootType);
            if (a.sectionRootId)
                f.sectionRootId = a.sectionRootId;
            if (a.sectionRootTitle)
                f.sectionRootTitle = a.sectionRootTitle;
            if (a.sectionRootType)
                f.sectionRootType = static_cast<int>(*a.sectionRootType);
            assign(f.title, a.title);
        }));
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
