#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include <QDateTime>

#include "core/messages/app_message_bus.h"
#include "core/time/app_clock.h"

// Time for the message bus under test: delays wait until the test moves the
// clock on, then run in the order they fall due, each with the clock at its
// time.
class ManualTimeline {
public:
    using ms = std::chrono::milliseconds;

    const orv::AppClock* clock() const { return &m_clock; }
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
            setNow(p.at);
            p.fn();
        }
        setNow(target);
    }

    ms now() const { return m_now; }
    QDateTime start() const { return m_start; }
    int pendingCount() const { return int(m_pending.size()); }

private:
    void setNow(ms now) {
        m_now = now;
        m_clock.setNow(m_start.addMSecs(now.count()));
    }

    struct Pending {
        ms at;
        int seq;
        std::function<void()> fn;
    };
    QDateTime m_start = QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);
    ms m_now{0};
    orv::ManualClock m_clock{m_start};
    int m_seq = 0;
    std::vector<Pending> m_pending;
};
