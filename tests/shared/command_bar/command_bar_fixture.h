#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "shared/controls/command_bar/super_commandbar_action.h"

// Bars described in one line, so that layout tables stay readable.
namespace command_bar_fixture {

enum class Key { A, B, C, D, E, F, G, H };

inline Key keyOf(QChar letter) {
    return static_cast<Key>(letter.toUpper().unicode() - 'A');
}

inline QChar letterOf(const orv::SuperCommandbarAction& action) {
    return QChar('A' + action.key.value());
}

// Reads the number that follows position i in token and moves i past it.
inline double numberAt(const QString& token, qsizetype& i) {
    qsizetype end = i + 1;
    while (end < token.size() && (token[end].isDigit() || token[end] == QLatin1Char('.')))
        ++end;
    const double value = token.mid(i + 1, end - i - 1).toDouble();
    i = end - 1;
    return value;
}

// Space-separated actions in bar order (order 10, 20, ...): the key letter,
// then any of: ? sometimes overflow, > always overflow, c may collapse to
// its icon, w<weight>, g<group letter>, t label hidden, i icon hidden.
inline QList<orv::SuperCommandbarAction> parseActions(const QString& actionCodes) {
    QList<orv::SuperCommandbarAction> actions;
    int order = 0;
    for (const QString& token : actionCodes.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        orv::SuperCommandbarAction action{
            .key = keyOf(token[0]), .icon = QStringLiteral("add"), .label = token.left(1)};
        action.order = order += 10;
        for (qsizetype i = 1; i < token.size(); ++i) {
            switch (token[i].unicode()) {
            case '?':
                action.priority = orv::CommandBarPriority::sometimesOverflow;
                break;
            case '>':
                action.priority = orv::CommandBarPriority::alwaysOverflow;
                break;
            case 'c':
                action.canCollapseToIcon = true;
                break;
            case 'w':
                action.weight = numberAt(token, i);
                break;
            case 'g':
                action.groupId = QString(token[++i]);
                break;
            case 't':
                action.showTextOnCommandbar = false;
                break;
            case 'i':
                action.showIconOnCommandbar = false;
                break;
            }
        }
        actions.append(action);
    }
    return actions;
}

// The published order: a letter per action, lower case when its label is
// hidden, "|" before the overflow menu's actions. For example "A b | C".
inline QString describe(const QList<orv::SuperCommandbarAction>& actions) {
    QStringList parts;
    bool inOverflow = false;
    for (const orv::SuperCommandbarAction& action : actions) {
        if (action.isInOverflowMenu && !inOverflow) {
            parts << QStringLiteral("|");
            inOverflow = true;
        }
        const QChar letter = letterOf(action);
        parts << QString(action.showTextOnCommandbar ? letter : letter.toLower());
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace command_bar_fixture
