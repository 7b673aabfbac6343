#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include <QDateTime>

#include "core/messages/app_message_bus.h"

// Time for the message bus under test: delays wait until the test moves the
// clock on, then run in the order they fall due.
class ManualTimeline {
public:
    using ms = std::chrono::milliseconds;

    orv::AppMessageBus::Clock clock() {
        return [this] { return m_start.addMSecs(m_now.count()); };
    }
    orv::AppMessageBus::Delay delay() {
        return [this](ms d, std::function<void()> fn) {
            m_pending.push_back({m_now + d, m_seq++, std::move(fn)});
        };
    }

    // Runs every delay due up to now + by, earliest first.
    void advance(ms by) {
        const ms target = m_now + by;
        while (true) {
            auto next = m_pending.end();
            for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
                if (it->at <= target && (next == m_pending.end() || it->at < next->at ||
                                         (it->at == next->at && it->seq < next->seq)))
                    next = it;
            }
            if (next == m_pending.end())
                break;
            Pending p = std::move(*next);
            m_pending.erase(next);
            m_now = p.at;
            p.fn();
        }
        m_now = target;
    }

    ms now() const { return m_now; }
    QDateTime start() const { return m_start; }
    int pendingCount() const { return int(m_pending.size()); }

private:
    struct Pending {
        ms at;
        int seq;
        std::function<void()> fn;
    };
    QDateTime m_start = QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);
    ms m_now{0};
    int m_seq = 0;
    std::vector<Pending> m_pending;
};
