#pragma once

// A seeded, deterministic explorer of a store where data can be lost: it
// runs random sequences of steps (a user's, a colleague's, the server's, a
// crash) against a fresh world, checks one invariant after every step, and
// shrinks a failing sequence to the fewest steps that still break the same
// rule, then prints its seed and the steps.
//
// A step is a kind (a name and an action) and an argument the random source
// draws; the action reads the argument against the world as it stands (the
// third listed file, the second answer) and says in words what it did, or
// nothing when it does not apply then (it is skipped, and the sequence
// goes on). A sequence is replayed from its (kind, argument) pairs, so the
// shrunk list can be pasted into a table test as text ("open 3, save 0").
//
// Modes, read from the environment (the fixed seeds stop at the first
// failure; the others go on and keep the first failure of each rule):
//   ORV_EXPLORE_SECONDS=n  new seeds for n seconds instead of the fixed ones
//   ORV_EXPLORE_SEED=s     this one seed
//   ORV_EXPLORE_REPLAY="open 3, save 0"  this one sequence
//   ORV_EXPLORE_STEPS=n    steps per sequence (else the test's length)

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include <QDebug>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace orv::test::explore {

// A broken rule: key names the rule (shrinking keeps to it), detail says
// how it broke in this run.
struct Violation {
    QString key;
    QString detail;
};

template <class World> struct StepKind {
    QString name;
    // Does the step; the words of what it did, or none when it does not
    // apply to the world as it stands.
    std::function<std::optional<QString>(World& world, quint32 arg)> run;
    int weight = 1;
};

struct Choice {
    int kind = 0;
    quint32 arg = 0;
    friend bool operator==(const Choice&, const Choice&) = default;
};

struct Outcome {
    std::optional<Violation> violation;
    quint64 seed = 0;
    QList<Choice> choices;
    // The words of each step that ran, in order (skipped ones left out).
    QStringList done;
    int stepsRun = 0;
    bool failed() const { return violation.has_value(); }
};

struct Summary {
    int sequences = 0;
    qint64 steps = 0;
    QList<Outcome> failures; // shrunk, one per rule broken
};

template <class World> class Explorer {
public:
    using Make = std::function<std::unique_ptr<World>()>;
    using Check = std::function<std::optional<Violation>(World& world)>;

    Explorer(QList<StepKind<World>> kinds, Make make, Check check)
        : m_kinds(std::move(kinds)), m_make(std::move(make)), m_check(std::move(check)) {
        for (const StepKind<World>& kind : m_kinds)
            m_totalWeight += qMax(0, kind.weight);
        Q_ASSERT(m_totalWeight > 0);
    }

    // The sequence a seed draws: the same seed gives the same steps.
    QList<Choice> draw(quint64 seed, int length) const {
        std::mt19937_64 random(seed);
        QList<Choice> choices;
        for (int i = 0; i < length; ++i) {
            int pick = int(random() % quint64(m_totalWeight));
            int kind = 0;
            while (pick >= qMax(0, m_kinds.at(kind).weight)) {
                pick -= qMax(0, m_kinds.at(kind).weight);
                ++kind;
            }
            choices.append({kind, quint32(random() % 1024)});
        }
        return choices;
    }

    // Runs the steps on a fresh world, checking after each; stops at the
    // first broken rule.
    Outcome run(const QList<Choice>& choices, quint64 seed = 0) const {
        Outcome outcome;
        outcome.seed = seed;
        outcome.choices = choices;
        std::unique_ptr<World> world = m_make();
        if (std::optional<Violation> broken = m_check(*world)) {
            outcome.violation = broken;
            return outcome;
        }
        for (qsizetype i = 0; i < choices.size(); ++i) {
            const Choice& choice = choices.at(i);
            const std::optional<QString> done = m_kinds.at(choice.kind).run(*world, choice.arg);
            if (!done)
                continue;
            outcome.done.append(*done);
            ++outcome.stepsRun;
            if (std::optional<Violation> broken = m_check(*world)) {
                outcome.violation = broken;
                outcome.choices = choices.mid(0, i + 1);
                return outcome;
            }
        }
        return outcome;
    }

    // The fewest steps of a failing sequence that still break its rule:
    // chunks, then single steps, are left out while it still fails, then
    // each argument is lowered to the smallest that still fails.
    Outcome shrink(const Outcome& failing) const {
        Q_ASSERT(failing.failed());
        Outcome best = failing;
        const QString key = failing.violation->key;
        auto tryChoices = [&](const QList<Choice>& candidate) {
            Outcome o = run(candidate, failing.seed);
            if (o.failed() && o.violation->key == key && o.choices.size() <= best.choices.size()) {
                best = o;
                return true;
            }
            return false;
        };
        // Delta debugging: split into n chunks, try without each chunk.
        int n = 2;
        while (best.choices.size() >= 2) {
            const qsizetype size = best.choices.size();
            const qsizetype chunk = (size + n - 1) / n;
            bool removed = false;
            for (qsizetype start = 0; start < size; start += chunk) {
                QList<Choice> without = best.choices.mid(0, start) + best.choices.mid(start + chunk);
                if (tryChoices(without)) {
                    n = qMax(n - 1, 2);
                    removed = true;
                    break;
                }
            }
            if (removed)
                continue;
            if (chunk == 1)
                break;
            n = int(qMin<qsizetype>(size, qsizetype(n) * 2));
        }
        // Smaller arguments read more easily (the first file, the first answer).
        for (qsizetype i = 0; i < best.choices.size(); ++i) {
            for (quint32 arg = 0; arg < best.choices.at(i).arg; ++arg) {
                QList<Choice> lower = best.choices;
                lower[i].arg = arg;
                if (tryChoices(lower))
                    break;
            }
        }
        return best;
    }

    // "open 3, save 0": the replayable form of the steps.
    QString format(const QList<Choice>& choices) const {
        QStringList parts;
        for (const Choice& c : choices)
            parts.append(m_kinds.at(c.kind).name + u' ' + QString::number(c.arg));
        return parts.join(QStringLiteral(", "));
    }
    std::optional<QList<Choice>> parse(const QString& text) const {
        QList<Choice> choices;
        for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
            const QString step = part.trimmed();
            const qsizetype space = step.lastIndexOf(u' ');
            bool ok = false;
            const quint32 arg = space < 0 ? 0 : step.mid(space + 1).toUInt(&ok);
            const QString name = ok ? step.left(space) : step;
            const auto kind = std::find_if(m_kinds.begin(), m_kinds.end(),
                                           [&](const StepKind<World>& k) { return k.name == name; });
            if (kind == m_kinds.end())
                return std::nullopt;
            choices.append({int(kind - m_kinds.begin()), ok ? arg : 0});
        }
        return choices;
    }

    // What a failure prints: the seed, the rule, the steps in words and
    // in the replayable form.
    QString report(const Outcome& o) const {
        QString text = u"seed %1 breaks \"%2\" after %3 steps: %4\n"_qs.arg(o.seed)
                           .arg(o.violation ? o.violation->key : QString())
                           .arg(o.stepsRun)
                           .arg(o.violation ? o.violation->detail : QString());
        for (qsizetype i = 0; i < o.done.size(); ++i)
            text += u"  %1. %2\n"_qs.arg(i + 1).arg(o.done.at(i));
        text += u"  replay: ORV_EXPLORE_REPLAY=\"%1\"\n"_qs.arg(format(o.choices));
        return text;
    }

    // Runs the fixed seeds, or what the environment asks for (see above),
    // shrinking and printing each failure. One failure per rule is kept:
    // the first seed that breaks it.
    Summary explore(const QList<quint64>& fixedSeeds, int length) const {
        Summary summary;
        const int steps = qEnvironmentVariableIsSet("ORV_EXPLORE_STEPS")
                              ? qEnvironmentVariableIntValue("ORV_EXPLORE_STEPS")
                              : length;
        auto take = [&](Outcome o) {
            ++summary.sequences;
            summary.steps += o.stepsRun;
            if (!o.failed())
                return;
            for (const Outcome& known : summary.failures) {
                if (known.violation->key == o.violation->key)
                    return;
            }
            const Outcome shrunk = shrink(o);
            qInfo().noquote() << report(shrunk);
            summary.failures.append(shrunk);
        };
        if (qEnvironmentVariableIsSet("ORV_EXPLORE_REPLAY")) {
            const std::optional<QList<Choice>> choices = parse(qEnvironmentVariable("ORV_EXPLORE_REPLAY"));
            if (!choices)
                qFatal("ORV_EXPLORE_REPLAY names an unknown step");
            Outcome o = run(*choices);
            qInfo().noquote() << (o.failed() ? report(o) : u"replay passes: "_qs + o.done.join(u"; "_qs));
            take(o);
        } else if (qEnvironmentVariableIsSet("ORV_EXPLORE_SEED")) {
            const quint64 seed = qEnvironmentVariable("ORV_EXPLORE_SEED").toULongLong();
            take(run(draw(seed, steps), seed));
        } else if (qEnvironmentVariableIsSet("ORV_EXPLORE_SECONDS")) {
            const qint64 budget = qEnvironmentVariableIntValue("ORV_EXPLORE_SECONDS") * qint64(1000);
            // New seeds each run, printed with any failure so it can be replayed.
            std::random_device device;
            std::mt19937_64 seeds((quint64(device()) << 32) ^ device());
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < budget) {
                const quint64 seed = seeds();
                take(run(draw(seed, steps), seed));
            }
            qInfo().noquote() << u"explored %1 sequences, %2 steps in %3 s, %4 rules broken"_qs
                                     .arg(summary.sequences)
                                     .arg(summary.steps)
                                     .arg(clock.elapsed() / 1000)
                                     .arg(summary.failures.size());
        } else {
            // A test stops at its first failure: one shrink, not one per rule.
            for (const quint64 seed : fixedSeeds) {
                take(run(draw(seed, steps), seed));
                if (!summary.failures.isEmpty())
                    break;
            }
        }
        return summary;
    }

    const QList<StepKind<World>>& kinds() const { return m_kinds; }

private:
    QList<StepKind<World>> m_kinds;
    Make m_make;
    Check m_check;
    int m_totalWeight = 0;
};

} // namespace orv::test::explore
