#pragma once

#include <QHash>
#include <QList>
#include <QSet>

#include <utility>

#include "core/scope/state_holder.h"

namespace orv {

// A holder of one list of records with an int id. Every change publishes a
// new list value (the QList is shared until it changes, so a reader's copy
// never changes under it). An index by id keeps the tests and single
// replacements off a search through the list: a tenant has up to 100,000
// appointments, and pushes arrive one at a time.
//
// A change edits the held list only while no reader shares it, which no
// reader can tell from a new list; a shared one is copied first.
//
// Ids are not unique by contract: add() never tests, so an id may stand
// twice, and replace and remove then touch every entry with it.
template <class Model> class IdListNotifier : public StateHolder {
public:
    IdListNotifier() = default;

    const QList<Model>& state() const { return m_list; }

    // Replaces the whole list (start-up, reloads).
    void setList(QList<Model> list) {
        changeBegins();
        reindex(list);
        listReplaced(list);
        setState(std::move(list));
    }

    bool existsById(int id) const { return m_first.contains(id); }

    // The first entry with the id, or null; valid until the next change.
    const Model* findById(int id) const {
        const auto at = m_first.constFind(id);
        return at == m_first.cend() ? nullptr : &m_list[*at];
    }

    // Appends, also when the id is already there.
    void add(const Model& record) {
        changeBegins();
        QList<Model> next = std::exchange(m_list, {});
        const qsizetype at = next.size();
        next.append(record);
        if (m_first.contains(record.id))
            m_repeated.insert(record.id);
        else
            m_first.insert(record.id, at);
        entryAppended(record);
        setState(std::move(next));
    }

    // Replaces every entry with the record's id; without one the same
    // entries are published again.
    void update(const Model& record) {
        changeBegins();
        QList<Model> next = std::exchange(m_list, {});
        if (const auto first = m_first.constFind(record.id); first != m_first.cend()) {
            if (!m_repeated.contains(record.id)) {
                next[*first] = record;
                entryReplaced(*first, record);
            } else {
                for (qsizetype i = *first; i < next.size(); ++i) {
                    if (next[i].id == record.id) {
                        next[i] = record;
                        entryReplaced(i, record);
                    }
                }
            }
        }
        setState(std::move(next));
    }

    // Removes every entry with the id.
    void deleteById(int id) {
        changeBegins();
        QList<Model> next = std::exchange(m_list, {});
        if (m_first.contains(id)) {
            next.removeIf([id](const Model& m) { return m.id == id; });
            reindex(next);
            listReplaced(next);
        }
        setState(std::move(next));
    }

protected:
    // Told of each change before it is published, for a subclass that keeps
    // a column of its own beside the list.
    virtual void changeBegins() {}
    virtual void listReplaced(const QList<Model>&) {}
    virtual void entryReplaced(qsizetype, const Model&) {}
    virtual void entryAppended(const Model&) {}

    // Replaces by id when the id is there, else appends.
    void upsert(const Model& record) {
        if (existsById(record.id))
            update(record);
        else
            add(record);
    }

private:
    void setState(QList<Model> next) {
        m_list = std::move(next);
        emit changed();
    }

    void reindex(const QList<Model>& list) {
        m_first.clear();
        m_repeated.clear();
        m_first.reserve(list.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            const int id = list[i].id;
            if (m_first.contains(id))
                m_repeated.insert(id);
            else
                m_first.insert(id, i);
        }
    }

    QList<Model> m_list;
    QHash<int, qsizetype> m_first; // where each id stands first
    QSet<int> m_repeated;          // ids that stand more than once
};

} // namespace orv
