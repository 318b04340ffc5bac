// The longest stall of the GUI event loop while the real main window works
// against the simulated drive. A probe timer on the GUI thread ticks every
// millisecond and keeps the largest gap between two of its runs: a gap is the
// time the window could not answer input or repaint. The goal is one frame at
// 60 Hz (16 ms); "goal_ratio" is the longest stall over that goal.
// On a machine busy with other work a gap also holds time in which the GUI
// thread was ready but got no processor: the probe reads the thread's
// scheduler account, and "own_stall_ms" is the longest gap less that run-queue
// time (the program's share: working or blocked), "own_goal_ratio" its ratio,
// and "work_ms" the most processor time the GUI thread spent within one gap.
// The idle case, measured in the same run, is the machine's floor.
//
// The window and its pages are built as the program builds them (gui.cpp):
// font substitutes, main form, port settings window, value dialog, the poller
// view with the pages' outputs and a DriveLink as the program's link; the port
// settings window's OK applies the simulated drive's port.
//
// Cases, run in this order on the one window and the one drive:
//   idle            the window before any link: the probe's own floor on this machine
//   live_poll       control page, six monitor slots on items with registers, the
//                   drive running and answering every poll
//   silent_drive    the drive stops answering at the start of the window
//   silent_commands as silent_drive, with 20 user actions spread over the window
//                   (RUN FWD, a setpoint by Enter, DECELERATE STOP, a setpoint, ...)
//   read_all        parameter page, read all against the answering drive; the
//                   window lasts until the read has returned and its rows are shown
//   reconnect       OK in the port settings window while the link is open: the old
//                   link closes, the replace wait passes, the new one polls; the
//                   window lasts until the COM lamp is lit again
//
// Runs offscreen unless QT_QPA_PLATFORM is set. The program's own log lines and
// plain lines go to VDX_STALL_LOG (default /dev/null); the benchmark's report
// stays on standard output. With VDX_STALL_TRACE=N every event dispatch of the
// GUI thread that takes N ms or more is listed after its case.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/drive_view.h"
#include "app/gui.h"
#include "app/gui_page.h"
#include "app/launch.h"
#include "app/port_apply.h"
#include "common/logging.h"
#include "link/modbus.h"
#include "link/ports.h"
#include "link/register_map.h"
#include "models/catalogue.h"
#include "sim/simulated_drive.h"
#include "ui/gui_ImageButton.h"
#include "ui/gui_control.h"
#include "ui/gui_list.h"
#include "ui/gui_setValue.h"
#include "ui/gui_setform.h"
#include "values/param_transfer.h"
#include "values/speed_setpoint.h"

namespace {

constexpr double kGoalMs = 16.0;
constexpr int kProbeIntervalMs = 1;
constexpr int kBaudRate = 115200;  // read all of the whole table in a few seconds
constexpr int kBaudIndex = 7;      // 115200 in the port settings window's list

std::ostream* report = &std::cout;  // the benchmark's own output

// ---------------------------------------------------------------------------
// Event dispatch trace (VDX_STALL_TRACE=N): every dispatch of the GUI thread
// of at least N ms, with its nesting depth.

struct Dispatch {
    qint64 startMs = 0;  // since the window began
    qint64 tookMs = 0;
    int depth = 0;
    std::string what;
};

class TracingApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool tracing = false;
    qint64 traceMs = 0;
    QElapsedTimer* windowClock = nullptr;
    std::vector<Dispatch> slow;

    bool notify(QObject* receiver, QEvent* event) override {
        if (!tracing || windowClock == nullptr)
            return QApplication::notify(receiver, event);
        // Taken before the dispatch: the receiver may be gone after it.
        const char* className = receiver->metaObject()->className();
        const QString name = receiver->objectName();
        const QEvent::Type type = event->type();
        QElapsedTimer took;
        took.start();
        const qint64 start = windowClock->elapsed();
        ++depth_;
        const bool result = QApplication::notify(receiver, event);
        --depth_;
        const qint64 ms = took.elapsed();
        if (ms >= traceMs) {
            std::string what = className;
            if (!name.isEmpty())
                what += " '" + name.toStdString() + "'";
            what += " event " + std::to_string(int(type));
            slow.push_back({start, ms, depth_, std::move(what)});
        }
        return result;
    }

private:
    int depth_ = 0;
};

TracingApplication* tracingApp = nullptr;

// ---------------------------------------------------------------------------
// The probe and one measurement window.

struct Gap {
    qint64 atMs = 0;  // when the gap began, since the window began
    double ms = 0;
    double cpuMs = 0;    // the GUI thread on a processor within the gap
    double queueMs = 0;  // the GUI thread ready to run but waiting for a processor
    // The part of the gap that is the program's: working or blocked, not
    // waiting for a processor that other processes of the machine hold.
    double ownMs() const { return ms - queueMs; }
};

// The calling thread's scheduler account (/proc/thread-self/schedstat): time
// on a processor and time waiting in the run queue, in nanoseconds. On a
// busy machine the second tells a stall of the program from one of the machine.
class ThreadSchedule {
public:
    ThreadSchedule() : fd_(open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}
    ~ThreadSchedule() {
        if (fd_ >= 0)
            close(fd_);
    }
    ThreadSchedule(const ThreadSchedule&) = delete;
    ThreadSchedule& operator=(const ThreadSchedule&) = delete;

    struct Sample {
        qint64 cpuNs = 0;
        qint64 queueNs = 0;
    };
    Sample sample() const {
        Sample s;
        char text[96];
        const ssize_t n = fd_ >= 0 ? pread(fd_, text, sizeof text - 1, 0) : -1;
        unsigned long long cpu = 0;
        unsigned long long queue = 0;
        if (n > 0) {
            text[n] = '\0';
            if (std::sscanf(text, "%llu %llu", &cpu, &queue) == 2)
                return {qint64(cpu), qint64(queue)};
        }
        timespec t{};  // no account: the processor time alone, no queue time
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        s.cpuNs = qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
        return s;
    }

private:
    int fd_;
};

struct WindowResult {
    double windowS = 0;
    double stallMs = 0;     // the longest gap
    double stallCpuMs = 0;  // the GUI thread on a processor within it
    double ownStallMs = 0;  // the longest gap less its run-queue time
    double workMs = 0;      // the most processor time the GUI thread spent within one gap
    double meanGapMs = 0;
    double busyPct = 0;  // the GUI thread's processor time over the window, probe included
    long ticks = 0;
    long gapsOverGoal = 0;
    std::vector<Gap> longest;  // the five longest gaps, longest first
};

class StallProbe {
public:
    explicit StallProbe(const QElapsedTimer& clock) : clock_(clock) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kProbeIntervalMs);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { tick(); });
    }

    void start() {
        last_ = clock_.nsecsElapsed();
        lastSample_ = schedule_.sample();
        firstCpuNs_ = lastSample_.cpuNs;
        first_ = last_;
        timer_.start();
    }

    WindowResult stop() {
        tick();  // the time since the last run counts too
        timer_.stop();
        WindowResult r;
        r.windowS = double(clock_.nsecsElapsed()) / 1e9;
        r.ticks = ticks_;
        r.stallMs = longest_.empty() ? 0 : longest_.front().ms;
        r.stallCpuMs = longest_.empty() ? 0 : longest_.front().cpuMs;
        r.ownStallMs = maxOwnMs_;
        r.workMs = maxWorkMs_;
        r.meanGapMs = ticks_ > 0 ? double(last_ - first_) / 1e6 / double(ticks_) : 0;
        r.busyPct = last_ > first_ ? 100.0 * double(lastSample_.cpuNs - firstCpuNs_) / double(last_ - first_) : 0;
        r.gapsOverGoal = overGoal_;
        r.longest = longest_;
        return r;
    }

private:
    void tick() {
        const qint64 now = clock_.nsecsElapsed();
        const ThreadSchedule::Sample sample = schedule_.sample();
        const Gap gap{last_ / 1000000, double(now - last_) / 1e6, double(sample.cpuNs - lastSample_.cpuNs) / 1e6,
                      double(sample.queueNs - lastSample_.queueNs) / 1e6};
        ++ticks_;
        if (gap.ms > kGoalMs)
            ++overGoal_;
        maxOwnMs_ = std::max(maxOwnMs_, gap.ownMs());
        maxWorkMs_ = std::max(maxWorkMs_, gap.cpuMs);
        keepLongest(gap);
        last_ = now;
        lastSample_ = sample;
    }

    void keepLongest(const Gap& g) {
        if (longest_.size() == 5 && g.ms <= longest_.back().ms)
            return;
        longest_.push_back(g);
        std::sort(longest_.begin(), longest_.end(), [](const Gap& a, const Gap& b) { return a.ms > b.ms; });
        if (longest_.size() > 5)
            longest_.pop_back();
    }

    const QElapsedTimer& clock_;
    ThreadSchedule schedule_;
    QTimer timer_;
    qint64 first_ = 0;
    qint64 last_ = 0;
    ThreadSchedule::Sample lastSample_;
    qint64 firstCpuNs_ = 0;
    double maxOwnMs_ = 0;
    double maxWorkMs_ = 0;
    long ticks_ = 0;
    long overGoal_ = 0;
    std::vector<Gap> longest_;
};

// Runs the GUI event loop for at least `windowMs` with the probe ticking;
// `schedule` arms the case's own timers on `context` (times from the window's
// start). The window ends once `busy` no longer holds, at most `limitMs`.
WindowResult measureWindow(int windowMs, const std::function<void(QObject* context)>& schedule,
                           const std::function<bool()>& busy = {}, int limitMs = 30000) {
    QElapsedTimer clock;
    QObject context;
    QEventLoop loop;
    StallProbe probe(clock);
    if (tracingApp != nullptr) {
        tracingApp->slow.clear();
        tracingApp->windowClock = &clock;
    }
    clock.start();
    probe.start();
    if (schedule)
        schedule(&context);
    QTimer end;
    end.setInterval(20);
    QObject::connect(&end, &QTimer::timeout, &context, [&] {
        const bool over = clock.elapsed() >= windowMs;
        if ((over && !(busy && busy())) || clock.elapsed() >= limitMs)
            loop.quit();
    });
    end.start();
    loop.exec();
    WindowResult r = probe.stop();
    if (tracingApp != nullptr)
        tracingApp->windowClock = nullptr;
    return r;
}

// Lets the event loop run until `done` holds or `limitMs` passes; returns done().
bool runUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// ---------------------------------------------------------------------------
// The program, wired as gui.cpp wires it.

struct Program {
    vdx::GuiPollerView view;
    std::unique_ptr<vdx::sim::SimulatedDrive> drive;
    std::unique_ptr<vdx::DriveLink> link;
    bool applied = false;
};

Program* program = nullptr;

std::string buildProgram() {
    vdx::installFontSubstitutes();
    loadMainIconFromStream(icon);
    QApplication::setWindowIcon(icon);
    QApplication::setQuitOnLastWindowClosed(false);
    GUi_mainform();
    mainForm->show();

    program = new Program;
    vdx::PageOutputs outputs = vdx::pageOutputs();
    outputs.commandDone = vdx::showCommandOutcome;
    outputs.linkStatus = vdx::showLinkStatus;
    program->view.setOutputs(std::move(outputs));
    vdx::sim::SimOptions options;
    options.baudRate = kBaudRate;
    program->drive = std::make_unique<vdx::sim::SimulatedDrive>(options);
    if (!program->drive->error().empty())
        return "no simulated drive: " + program->drive->error();
    program->link = std::make_unique<vdx::DriveLink>(program->view, pageState);
    vdx::driveLink = program->link.get();
    vdx::DriveLink* link = program->link.get();
    const QString port = QString::fromStdString(program->drive->devicePath());
    Gui_setform(vdx::comlist2(vdx::launchPorts({}, port)), mainForm,
                [link] { vdx::applyPortSettings(*PortSetForm, *link); });
    Gui_setValue();
    // Let the window settle: first layout and paint, the needles' start-up drawing.
    runUntil([] { return false; }, 300);
    return {};
}

void destroyProgram() {
    if (program == nullptr)
        return;
    vdx::driveLink = nullptr;
    program->link.reset();  // its poller stops before the drive and the view go
    program->drive.reset();
    delete program;
    program = nullptr;
    delete ValueSetForm;
    ValueSetForm = nullptr;
    delete mainForm;
    mainForm = nullptr;
    PortSetForm = nullptr;
    RichEdit2_t = nullptr;
    pnlControl = nullptr;
    pnlList = nullptr;
}

bool lit(const QWidget* lamp) {
    return lamp != nullptr && !lamp->isHidden();
}

QAbstractButton* controlButton(vdx::DriveCommand command) {
    for (const vdx::ControlButton& b : vdx::kControlButtons) {
        if (b.command != command)
            continue;
        for (auto* button : pnlControl->findChildren<vdx::ImageButton*>())
            if (button->pos() == QPoint(b.left, b.top))
                return button;
    }
    return nullptr;
}

// A left click as the mouse gives it: press, then release over the button.
void click(QAbstractButton* button) {
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &release);
}

// A setpoint typed into the edit and sent with Enter.
void sendSetpoint(int value) {
    editSetpoint->setText(QString::number(value));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(editSetpoint, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(editSetpoint, &release);
}

// The six monitor slots on the first six items with a register (the refill of
// an apply leaves each on item 0, which reads nothing).
void selectMonitorItems() {
    int item = 1;
    for (const vdx::data_display& slot : data_display_s) slot.set->setCurrentIndex(item++);
}

// OK in the port settings window with the simulated drive's port at 115200 baud.
void applyPort() {
    if (!program->applied) {
        PortSetForm->combo(2)->setCurrentIndex(kBaudIndex);
        click(PortSetForm->okButton());
        program->applied = true;
        selectMonitorItems();
    }
}

// The control page shown and the drive answering polls again.
bool liveDrive() {
    applyPort();
    Gui_page_SetVisitble(1);
    program->drive->setSilentAfter(-1);
    return runUntil([] { return lit(img_COM); }, 8000);
}

// ---------------------------------------------------------------------------
// The cases.

struct Row {
    std::string name;
    WindowResult r;
    std::string note;
};
std::vector<Row> rows;

void reportWindow(benchmark::State& state, const char* name, const WindowResult& r, std::string note = {}) {
    state.SetIterationTime(r.windowS);
    state.counters["stall_ms"] = r.stallMs;
    state.counters["goal_ratio"] = r.stallMs / kGoalMs;
    state.counters["stall_cpu_ms"] = r.stallCpuMs;
    state.counters["own_stall_ms"] = r.ownStallMs;
    state.counters["own_goal_ratio"] = r.ownStallMs / kGoalMs;
    state.counters["work_ms"] = r.workMs;
    state.counters["mean_gap_ms"] = r.meanGapMs;
    state.counters["gui_busy_pct"] = r.busyPct;
    state.counters["gaps_over_goal"] = double(r.gapsOverGoal);
    state.counters["window_s"] = r.windowS;
    rows.push_back({name, r, std::move(note)});
    if (tracingApp != nullptr && tracingApp->tracing) {
        *report << "  slow dispatches in " << name << ":\n";
        for (const Dispatch& d : tracingApp->slow)
            *report << "    at " << d.startMs << " ms, " << d.tookMs << " ms, depth " << d.depth << ": " << d.what
                    << "\n";
    }
}

void BM_GuiStall_idle(benchmark::State& state) {
    for (auto _ : state) {
        const WindowResult r = measureWindow(3000, {});
        reportWindow(state, "idle", r);
    }
}

void BM_GuiStall_live_poll(benchmark::State& state) {
    for (auto _ : state) {
        if (!liveDrive()) {
            state.SkipWithError("the drive does not answer");
            return;
        }
        // The drive running, so that gauges and read-outs change every cycle.
        sendSetpoint(5000);
        click(controlButton(vdx::DriveCommand::RunForward));
        if (!runUntil([] { return lit(img_RUN); }, 5000)) {
            state.SkipWithError("the drive does not run");
            return;
        }
        const WindowResult r = measureWindow(4000, {});
        reportWindow(state, "live_poll", r);
    }
}

void BM_GuiStall_silent_drive(benchmark::State& state) {
    for (auto _ : state) {
        if (!liveDrive()) {
            state.SkipWithError("the drive does not answer");
            return;
        }
        program->drive->setSilentAfter(0);
        const WindowResult r = measureWindow(4000, {});
        reportWindow(state, "silent_drive", r);
    }
}

void BM_GuiStall_silent_commands(benchmark::State& state) {
    for (auto _ : state) {
        if (!liveDrive()) {
            state.SkipWithError("the drive does not answer");
            return;
        }
        program->drive->setSilentAfter(0);
        constexpr int kActions = 20;
        constexpr int kWindowMs = 5000;
        const WindowResult r = measureWindow(kWindowMs, [](QObject* context) {
            for (int i = 0; i < kActions; ++i) {
                const int at = (i + 1) * kWindowMs / (kActions + 1);
                QTimer::singleShot(at, context, [i] {
                    switch (i % 4) {
                        case 0: click(controlButton(vdx::DriveCommand::RunForward)); break;
                        case 2: click(controlButton(vdx::DriveCommand::DecelerateStop)); break;
                        default: sendSetpoint(1000 + 100 * i); break;
                    }
                });
            }
        });
        reportWindow(state, "silent_commands", r, "20 actions");
    }
}

void BM_GuiStall_read_all(benchmark::State& state) {
    for (auto _ : state) {
        if (!liveDrive()) {
            state.SkipWithError("the drive does not answer");
            return;
        }
        Gui_page_SetVisitble(2);
        runUntil([] { return false; }, 200);  // the page painted once
        bool started = false;
        bool ended = false;
        double readS = 0;
        const WindowResult r = measureWindow(
            4000,
            [&](QObject* context) {
                QTimer::singleShot(100, context, [&] {
                    started = true;
                    QElapsedTimer took;
                    took.start();
                    vdx::readAllParameters();
                    readS = double(took.nsecsElapsed()) / 1e9;
                    ended = true;
                });
            },
            [&] { return !started || !ended; });
        const std::size_t steps = vdx::planReadAll(VDX_data_main.VDX_code).size();
        state.counters["read_all_s"] = readS;
        state.counters["rows"] = double(steps);
        reportWindow(state, "read_all", r,
                     std::to_string(steps) + " rows in " + std::to_string(readS).substr(0, 5) + " s");
        Gui_page_SetVisitble(1);
    }
}

void BM_GuiStall_reconnect(benchmark::State& state) {
    for (auto _ : state) {
        if (!liveDrive()) {
            state.SkipWithError("the drive does not answer");
            return;
        }
        // The port settings window opened from the menu; OK replaces the open link.
        PortSetForm->show();
        runUntil([] { return false; }, 200);
        bool clicked = false;
        QElapsedTimer took;
        double backS = -1;  // from the click until the COM lamp is lit again
        const WindowResult r = measureWindow(
            4000,
            [&](QObject* context) {
                QTimer::singleShot(100, context, [&] {
                    took.start();
                    click(PortSetForm->okButton());
                    selectMonitorItems();
                    clicked = true;
                });
            },
            [&] {
                if (clicked && backS < 0 && lit(img_COM))
                    backS = double(took.nsecsElapsed()) / 1e9;
                return backS < 0;
            },
            15000);
        state.counters["link_back_s"] = backS;
        reportWindow(state, "reconnect", r, "link back after " + std::to_string(backS).substr(0, 5) + " s");
    }
}

#define STALL_CASE(fn) BENCHMARK(fn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond)
STALL_CASE(BM_GuiStall_idle);
STALL_CASE(BM_GuiStall_live_poll);
STALL_CASE(BM_GuiStall_silent_drive);
STALL_CASE(BM_GuiStall_silent_commands);
STALL_CASE(BM_GuiStall_read_all);
STALL_CASE(BM_GuiStall_reconnect);

void printTable() {
    std::ostream& out = *report;
    out << "\nLongest GUI stall per case (goal " << kGoalMs << " ms; probe every " << kProbeIntervalMs << " ms)\n"
        << "  own_ms: the longest gap less the time the GUI thread waited in the run queue for a processor\n"
        << "  work_ms: the most processor time the GUI thread spent between two probe runs\n"
        << "  busy%: the GUI thread's processor time over the window (the probe's own ticks included)\n"
        << "  gaps: the five longest, as ms [on a processor / in the run queue] @ ms into the window\n";
    out << std::left << std::setw(16) << "case" << std::right << std::setw(10) << "stall_ms" << std::setw(8) << "/16ms"
        << std::setw(9) << "own_ms" << std::setw(8) << "/16ms" << std::setw(9) << "work_ms" << std::setw(9) << "mean_ms"
        << std::setw(7) << "busy%" << std::setw(6) << ">16" << std::setw(9) << "window_s"
        << "  gaps\n";
    for (const Row& row : rows) {
        out << std::left << std::setw(16) << row.name << std::right << std::fixed << std::setprecision(1)
            << std::setw(10) << row.r.stallMs << std::setprecision(2) << std::setw(8) << row.r.stallMs / kGoalMs
            << std::setprecision(1) << std::setw(9) << row.r.ownStallMs << std::setprecision(2) << std::setw(8)
            << row.r.ownStallMs / kGoalMs << std::setprecision(1) << std::setw(9) << row.r.workMs
            << std::setprecision(3) << std::setw(9) << row.r.meanGapMs << std::setprecision(1) << std::setw(7)
            << row.r.busyPct << std::setw(6) << row.r.gapsOverGoal << std::setprecision(1) << std::setw(9)
            << row.r.windowS << " ";
        for (const Gap& g : row.r.longest)
            out << " " << std::setprecision(1) << g.ms << "[" << g.cpuMs << "/" << g.queueMs << "]@" << g.atMs;
        if (!row.note.empty())
            out << "  (" << row.note << ")";
        out << "\n";
    }
    out.flush();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The benchmark reports on the original standard output; the program's
    // log and plain lines go to VDX_STALL_LOG.
    const int reportFd = dup(STDOUT_FILENO);
    __gnu_cxx::stdio_filebuf<char> reportBuf(reportFd, std::ios::out);
    std::ostream reportStream(&reportBuf);
    report = &reportStream;
    const QByteArray logPath =
        qEnvironmentVariableIsEmpty("VDX_STALL_LOG") ? QByteArray("/dev/null") : qgetenv("VDX_STALL_LOG");
    const int logFd = open(logPath.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (logFd >= 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        close(logFd);
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    vdx::installLogHandler();
    TracingApplication app(argc, argv);
    tracingApp = &app;
    app.traceMs = qEnvironmentVariableIntValue("VDX_STALL_TRACE");
    app.tracing = app.traceMs > 0;

    int status = 0;
    const std::string error = buildProgram();
    if (!error.empty()) {
        reportStream << error << "\n";
        status = 1;
    } else {
        benchmark::ConsoleReporter console(benchmark::ConsoleReporter::OO_Tabular);
        console.SetOutputStream(&reportStream);
        console.SetErrorStream(&reportStream);
        benchmark::RunSpecifiedBenchmarks(&console);
        printTable();
    }
    destroyProgram();
    benchmark::Shutdown();
    tracingApp = nullptr;
    reportStream.flush();
    return status;
}
