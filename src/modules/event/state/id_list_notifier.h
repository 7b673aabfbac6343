#pragma once

#include <QHash>
#include <QList>
#include <QSet>

#include <optional>
#include <utility>
#include <vector>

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
//
// A list is loaded once a whole list was set. Changes that reach a list
// while a load is on its way are kept and laid over the loaded list, so
// the load never wipes out a change that arrived meanwhile. What came
// before the load was asked for is in its answer, which may be newer: it
// is not laid over it.
template <class Model> class IdListNotifier : public StateHolder {
public:
    IdListNotifier() = default;

    const QList<Model>& state() const { return m_list; }

    // Replaces the whole list (start-up, reloads).
    void setList(QList<Model> list) {
        m_loaded = true;
        m_loading = false;
        m_pending.clear();
        changeBegins();
        reindex(list);
        listReplaced(list);
        setState(std::move(list));
    }

    bool isLoaded() const { return m_loaded; }

    bool isLoading() const { return m_loading; }

    // A query for the whole list was sent: changes from now on are kept
    // until its answer is set with setLoaded().
    void beginLoad() {
        m_pending.clear();
        m_loading = true;
    }

    // The answer of the query begun with beginLoad(), with the changes
    // that arrived before it laid over it, in their order.
    void setLoaded(QList<Model> list) {
        const std::vector<Pending> pending = std::exchange(m_pending, {});
        if (!pending.empty())
            applyPending(list, pending);
        setList(std::move(list));
    }

    // The query failed; the next load's answer holds what came meanwhile.
    void loadFailed() {
        m_loading = false;
        m_pending.clear();
    }

    bool existsById(int id) const { return m_first.contains(id); }

    // The first entry with the id, or null; valid until the next change.
    const Model* findById(int id) const {
        const auto at = m_first.constFind(id);
        return at == m_first.cend() ? nullptr : &m_list[*at];
    }

    // Appends, also when the id is already there.
    void add(const Model& record) {
        keep(record.id, record);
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
        keep(record.id, record);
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
        keep(id, std::nullopt);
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
    // A change kept for the load: the record as it is now, or none when it
    // was removed.
    struct Pending {
        int id;
        std::optional<Model> record;
    };

    void keep(int id, const std::optional<Model>& record) {
        if (m_loading)
            m_pending.push_back({id, record});
    }

    // Only the last state of each id counts; the loaded list already holds
    // whatever the server had, so a kept record replaces its entries or is
    // appended, and a removed one goes.
    static void applyPending(QList<Model>& list, const std::vector<Pending>& pending) {
        QHash<int, const std::optional<Model>*> last;
        QList<int> order;
        for (const Pending& p : pending) {
            if (!last.contains(p.id))
                order.append(p.id);
            last.insert(p.id, &p.record);
        }
        QSet<int> present;
        list.removeIf([&last](const Model& m) {
            const std::optional<Model>* record = last.value(m.id);
            return record && !record->has_value();
        });
        for (Model& m : list) {
            if (const std::optional<Model>* record = last.value(m.id)) {
                m = **record;
                present.insert(m.id);
            }
        }
        for (int id : order) {
            const std::optional<Model>& record = *last.value(id);
            if (record && !present.contains(id))
                list.append(*record);
        }
    }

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
    bool m_loaded = false;
    bool m_loading = false;
    std::vector<Pending> m_pending; // changes the next load lays over its list
};

} // namespace orv
