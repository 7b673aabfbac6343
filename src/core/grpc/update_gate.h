#pragma once

#include <QObject>

namespace orv {

// Raised once per process when the gateway demands a newer client; never
// lowered. Lives outside the dependency scope, so sign-out keeps it.
class UpdateGate : public QObject {
    Q_OBJECT

public:
    static UpdateGate& instance();

    bool updateRequired() const { return m_updateRequired; }

    // Raises the gate; listeners hear of the change only once.
    void requireUpdate();

signals:
    void updateRequiredChanged(bool required);

private:
    UpdateGate() = default;
    bool m_updateRequired = false;
};

} // namespace orv
