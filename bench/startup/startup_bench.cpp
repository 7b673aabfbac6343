// Start-up time: from the creation of QApplication to the end of the first
// painted frame of the sign-in page built by the program's own frame,
// against its floor: a plain window with what the page shows (the product
// logo, the title, two line edits and a button) in the program's own
// fonts, built with plain Qt widgets, which pays what any such first
// screen pays (the font system's start, the loading of our fonts and of
// the logo, shaping and drawing text) and none of the program's own work.
// An empty QMainWindow and a window with one label and one line edit in
// our fonts are timed for reference. QApplication can be made once per
// process, so every sample runs in a fresh child process of this program,
// the kinds taking turns. Prints the median of each and the resident
// memory after the first frame as "name: value" lines, then
// "empty_window_ratio: <sign-in / empty>" and last "ratio: <sign-in /
// plain window>" (target: at most 1.5).
// Timed on the wall clock: a user waits for this work, the event loop's
// turns, the disk and other threads included.
//
//     bench_startup [samples]            (default 15 of each)
//     bench_startup --sample empty|text|plain|signin

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include "app/frame/widgets/program_window.h"
#include "core/config/app_config.h"
#include "core/signin/ui/login_page.h"
#include "core/theme/app_theme.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_time.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;
using Clock = std::chrono::steady_clock;

namespace {

// Resident memory of this process in KiB; 0 where the system does not say.
long residentKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Reports the end of the first frame that paints a widget watched()
// accepts, then quits.
class FirstPaint : public QObject {
public:
    FirstPaint(Clock::time_point start, std::function<bool(QObject*)> watched)
        : m_start(start), m_watched(std::move(watched)) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        if (!m_reported && event->type() == QEvent::Paint && m_watched(object)) {
            m_reported = true;
            // The whole frame is painted, children and text included, before
            // the event loop turns again: the time is taken then.
            QTimer::singleShot(0, qApp, [this] {
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - m_start).count();
                std::printf("first_paint_ms: %.3f\nrss_kib: %ld\n", ms, residentKib());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    Clock::time_point m_start;
    std::function<bool(QObject*)> m_watched;
    bool m_reported = false;
};

// The empty window; with text a label and a line edit in it, in the
// program's fonts (the empty window never starts the text system); plain,
// the sign-in page's contents built with plain widgets.
enum class Window { empty, text, plain };

int runWindowSample(int argc, char** argv, Window kind) {
    const Clock::time_point start = Clock::now();
    QApplication app(argc, argv);
    QMainWindow window;
    FirstPaint probe(start, [&window](QObject* o) { return o == &window; });
    app.installEventFilter(&probe);
    if (kind == Window::plain) {
        loadAppFonts();
        const AppTextTheme& text = buildLightTheme().textTheme;
        auto* column = new QWidget(&window);
        auto* layout = new QVBoxLayout(column);
        auto* logo = new QLabel(column);
        logo->setPixmap(productLogo());
        auto* title = new QLabel(QStringLiteral("Anmelden"), column);
        title->setFont(toQFont(text.titleLarge));
        layout->addWidget(logo);
        layout->addWidget(title);
        for (const QString& value : {QStringLiteral("demo"), QString()}) {
            auto* field = new QLineEdit(value, column);
            field->setFont(toQFont(text.bodyLarge));
            layout->addWidget(field);
        }
        auto* button = new QPushButton(QStringLiteral("Anmelden"), column);
        button->setFont(toQFont(text.labelLarge));
        layout->addWidget(button);
        layout->addStretch(1);
        window.setCentralWidget(column);
    } else if (kind == Window::text) {
        loadAppFonts();
        const AppTextTheme& text = buildLightTheme().textTheme;
        auto* column = new QWidget(&window);
        auto* layout = new QVBoxLayout(column);
        auto* label = new QLabel(QStringLiteral("Anmelden"), column);
        label->setFont(toQFont(text.titleLarge));
        auto* field = new QLineEdit(QStringLiteral("demo"), column);
        field->setFont(toQFont(text.bodyLarge));
        layout->addWidget(label);
        layout->addWidget(field);
        layout->addStretch(1);
        window.setCentralWidget(column);
    }
    window.resize(1280, 820);
    window.show();
    return app.exec();
}

bool insideLoginPage(QObject* object) {
    for (QObject* o = object; o; o = o->parent()) {
        if (qobject_cast<LoginPage*>(o))
            return true;
    }
    return false;
}

int runSignInSample(int argc, char** argv) {
    const Clock::time_point start = Clock::now();
    QApplication app(argc, argv);
    FirstPaint probe(start, insideLoginPage);
    app.installEventFilter(&probe);
    // The start-up of main(): zone, configuration, the window with its frame.
    if (!AppTime::initialize())
        return 2;
    AppConfig::init();
    ProgramWindow program;
    program.show();
    return app.exec();
}

struct Sample {
    double firstPaintMs = 0;
    long rssKib = 0;
};

std::optional<Sample> runChild(const QString& kind, const QProcessEnvironment& env) {
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--sample"), kind});
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        // The platform's chatter is shown only when it may explain a failure.
        std::fputs(child.readAllStandardError().constData(), stderr);
        return std::nullopt;
    }
    Sample s;
    bool seen = false;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("first_paint_ms:")) {
            s.firstPaintMs = line.mid(15).trimmed().toDouble();
            seen = true;
        } else if (line.startsWith("rss_kib:")) {
            s.rssKib = line.mid(8).trimmed().toLong();
        }
    }
    return seen ? std::optional<Sample>(s) : std::nullopt;
}

template <class T> T median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--sample") {
        const QByteArray kind(argv[2]);
        if (kind == "empty")
            return runWindowSample(argc, argv, Window::empty);
        if (kind == "text")
            return runWindowSample(argc, argv, Window::text);
        if (kind == "plain")
            return runWindowSample(argc, argv, Window::plain);
        if (kind == "signin")
            return runSignInSample(argc, argv);
        return 2;
    }

    QCoreApplication app(argc, argv);
    const int samples = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 15;

    // Children start clean: no stored sign-in, no settings of a real user,
    // and a screen even where there is no display.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path()); // private to this user, as Qt wants
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")) &&
        !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    std::vector<long> emptyRss, signInRss;
    const auto side = [&](const char* kind, std::vector<long>* rss) {
        return [&env, kind, rss]() -> bench::Figure {
            const std::optional<Sample> sample = runChild(QString::fromLatin1(kind), env);
            if (!sample)
                return {};
            if (rss)
                rss->push_back(sample->rssKib);
            return sample->firstPaintMs;
        };
    };
    // The untimed round brings the libraries into the file cache.
    bench::Interleaved sides;
    sides.side("empty_window_first_paint_ms", side("empty", &emptyRss))
        .side("label_and_edit_window_first_paint_ms", side("text", nullptr))
        .side("plain_signin_window_first_paint_ms", side("plain", nullptr))
        .side("signin_page_first_paint_ms", side("signin", &signInRss));
    sides.run(samples);

    bench::Report report;
    report.count("samples", samples);
    report.figure("empty_window_first_paint_ms", sides.median("empty_window_first_paint_ms"));
    report.figure("label_and_edit_window_first_paint_ms",
                  sides.median("label_and_edit_window_first_paint_ms"));
    report.count("empty_window_rss_kib", emptyRss.empty() ? 0 : median(emptyRss));
    report.count("signin_page_rss_kib", signInRss.empty() ? 0 : median(signInRss));
    report.figure("empty_window_ratio", bench::ratioOf(sides.median("signin_page_first_paint_ms"),
                                                       sides.median("empty_window_first_paint_ms")));
    return report.ratioAtMost(1.5, sides, "signin_page_first_paint_ms", "plain_signin_window_first_paint_ms");
}
