// The random walk at the input level: a real program of the suite (the sanitizer build) on a
// virtual X screen under a real window manager (scripts/desktop-session starts both), walked as a
// user who tries everything: clicks, double-clicks, right-clicks and short drags at random points
// of its windows, dialogs and menus, keys and menus by keyboard, typed text, and the window
// manager's close, each a real event through the X server. After each step the walk waits until
// the program has taken it in (it answers a ping) before the next.
//
//   vqx-desktopwalk --program vqx|vqx-tools|vqx-download|synmove|iotester|jogger --seed N --steps N [--trace]
//
// vqx starts as a new user meets it (the playground first); vqx-tools starts in the main window,
// finds the motors and opens every tool window through the menus first, so that the walk changes
// the project under them; vqx-download finds the motors, opens a source of the walk's folder and
// starts its download (F5), and the walk begins while it is under way. The clients run on
// simulated motors through the engine library.
//
// The world around the program acts too, by dice of its own (the user's steps stay those of the
// seed): the motors' line is pulled (the simulated motors end) and put back a few steps later
// (started again on the same link); and VQX is now and then started a second time, as from a
// shell or a file manager, with a file of the walk's folder (a project kept there from another
// folder, a source, a monitor, a chart, or a file the walk saved) or with none, and the running
// VQX is handed it while it does whatever it does. A task bar minimises one of the program's
// windows (the main window or a tool window, whichever the user works in) or brings one back; the
// line is pulled while a box or menu is open; and the project is closed and opened again from
// Recent Projects while tool windows are open, shown or minimised. When VQX has ended, it is now
// and then started on its playground and closed there before it is started again: its main
// window, never shown, must leave its stored placement as it was. Files of the walk's folder change under VQX
// (cut short, emptied, partly overwritten, deleted), and the disk fills up for some steps (as
// root: the home, temporary and registry folders are small file systems of the walk's own). The
// walk ends as the desktop session does under the program: the X server drops its connection, and
// the program ends by itself.
//
// The walk fails on a sanitizer report, an abort or unexpected exit, or a window that does not
// answer for 60 s; it then prints the seed, the way to walk it again and its last steps. A program
// the walk closed is started again, as a user would. Everything happens in the walk's folder
// (Sandbox.h), kept when the walk fails: walk.log (every step), program.log (its output),
// screen.ppm (the screen at the end). DESKTOP_WALK_KEEP=1 keeps it after a clean walk too, and
// DESKTOP_WALK_HOLD=<s> leaves the program on the screen that long after the last step.

// The dice and the registry first: Xlib's macros (Below, a stacking constant; None; Status) are
// not wanted in them.
#include "platform/registry/Registry.h"
#include "tests/support/Dice.h"

#include "tests/desktop/Sandbox.h"
#include "tests/desktop/WalkFiles.h"
#include "tests/desktop/XDesk.h"

#include <X11/keysym.h>
#undef Below

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using desk::Win;
using Clock = std::chrono::steady_clock;
constexpr auto kAnswerWithin = std::chrono::seconds(60);
constexpr const char* kMainTitle = "Tessaraxon Interface";

// Where the walk begins: as started, with the tool windows open, or in an editor download.
enum class Begin { Started, Tools, Download };

struct Program {
    const char* name;
    const char* exe;
    std::vector<std::string> sim; // vqx-motorsim's arguments
    bool vqx;
    Begin begin;
};

const std::vector<Program> kPrograms = {
    {"vqx", VQX_PROGRAM_VQX, {"chain", "3"}, true, Begin::Started},
    // As `make run` starts it: motor 3 of the chain a Quintaloc, whose calibration tools the walk reaches.
    {"vqx-run", VQX_PROGRAM_VQX, {"chain", "3", "--quintaloc", "3"}, true, Begin::Started},
    {"vqx-tools", VQX_PROGRAM_VQX, {"chain", "3"}, true, Begin::Tools},
    {"vqx-download", VQX_PROGRAM_VQX, {"chain", "3"}, true, Begin::Download},
    {"synmove", VQX_PROGRAM_SYNMOVE, {"chain", "3", "--host-mode"}, false, Begin::Started},
    {"iotester", VQX_PROGRAM_IOTESTER, {"chain", "2"}, false, Begin::Started},
    {"jogger", VQX_PROGRAM_JOGGER, {"chain", "2", "--motion"}, false, Begin::Started},
};

// VQX's files by their extensions, which a second start may be handed.
// The folders FillDisk fills: each a small file system of the walk's own (as root).
constexpr const char* kSmallDisks[] = {"home", "tmp", "reg"};
const std::vector<std::string> kVqxFiles = {".spj", ".tqs", ".tqc", ".trm", ".ssf", ".mon", ".sch", ".tqx", ".stf"};

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Hex(unsigned long v)
{
    char b[24];
    std::snprintf(b, sizeof b, "0x%lx", v);
    return b;
}

class Walk {
public:
    Walk(const Program& program, uint32_t seed, int steps, bool trace)
        : m_program(program), m_seed(seed), m_steps(steps), m_trace(trace), m_dice(seed), m_world(seed ^ 0x5eedu),
          m_sessions(seed ^ 0x9a7eu),
          m_box(std::string(VQX_BUILD_DIR) + "/desktop-walks/" + program.name + "-" + std::to_string(seed) + "-" +
                std::to_string(steps))
    {
    }
    ~Walk() { Stop(); }

    // Ends the program and the motors (the walk's own processes, by their ids).
    void Stop()
    {
        Forget(m_main);
        Forget(m_second);
        if (m_simPid > 0) {
            kill(m_simPid, SIGKILL);
            waitpid(m_simPid, nullptr, 0);
            m_simPid = -1;
        }
    }

    int Run()
    {
        const auto start = Clock::now();
        m_log.open(m_box.Path("walk.log"));
        m_programLog.open(m_box.Path("program.log"), std::ios::binary);
        try {
            Prepare();
            StartProgram();
            if (m_program.begin == Begin::Tools)
                OpenToolWindows();
            else if (m_program.begin == Begin::Download)
                StartDownload();
            for (m_step = 1; m_step <= m_steps; ++m_step) {
                WorldStep();
                OneStep();
                Settle();
            }
            EndSession();
        } catch (const Failure& f) {
            Report(f.what());
            return 1;
        }
        // DESKTOP_WALK_HOLD=<s>: the program stays that long after the last step, to be looked at.
        if (const char* hold = std::getenv("DESKTOP_WALK_HOLD"))
            std::this_thread::sleep_for(std::chrono::seconds(std::atoi(hold)));
        const long seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
        std::cout << "desktop walk: " << m_program.name << " seed " << m_seed << ": " << m_steps << " steps clean, "
                  << m_restarts << " restarts, " << m_secondStarts << " second starts, " << m_linePulls
                  << " line pulls, " << m_playgroundCloses << " closed from the playground, " << seconds << " s"
                  << std::endl;
        m_log.close();
        Stop();
        if (!std::getenv("DESKTOP_WALK_KEEP")) {
            UnmountSmallDisks();
            desk::RemoveTree(m_box.Folder());
        }
        return 0;
    }

private:
    // ---- the folder, the motors, the program ----------------------------------------------------

    void Prepare()
    {
        if (m_box.Privileged())
            MountSmallDisks();
        // Every "Com<n>" a missing file of the folder (no device of the machine); the clients' Com1
        // is the motors (VQX is given them as its port).
        std::string ports = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Korvessan\\Ports]\n";
        for (int n = 1; n <= 32; ++n) {
            const bool motors = n == 1 && !m_program.vqx;
            ports += "\"Com" + std::to_string(n) + "\"=\"" + (motors ? Link() : m_box.Path("no-com" + std::to_string(n))) + "\"\n";
        }
        // The walk that opens the tool windows starts in the main window, as a user who turned off
        // the playground at start and the box after a detection with errors (the missing ports).
        if (m_program.begin != Begin::Started)
            ports += "\n[HKEY_CURRENT_USER\\Software\\Korvessan\\VQX\\OptionBoxes]\n"
                     "\"ShowPlayground\"=dword:00000000\n\"ErrorsDetected\"=dword:00000001\n";
        // The main window's placement stored, as VQX's own default places it: VQX closed from its
        // playground must leave it as it is (ClosedFromThePlayground).
        if (m_program.vqx)
            ports += "\n[HKEY_CURRENT_USER\\Software\\Korvessan\\VQX\\Settings]\n"
                     "\"WindowPos\"=\"0,1,-1,-1,-1,-1,64,64,918,832\"\n";
        m_box.Write("reg/user.reg", ports);
        m_box.Copy(std::string(VQX_SOURCE_DIR) + "/synmove/examples/circle.syn", "home/circle.syn");
        if (m_program.vqx)
            desk::WriteWalkFiles(m_box.Path("home"), Link());
        m_box.HandOver();
        if (!m_program.vqx) {
            // The clients find the engine through the registry: registered in the folder's.
            const pid_t reg = m_box.Start({VQX_REGSVR, VQX_ENGINE_LIBRARY}, {}, -1, -1);
            int status = 0;
            if (waitpid(reg, &status, 0) != reg || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                throw Failure("the engine could not be registered in " + m_box.Path("reg"));
        }
        StartMotors();
    }

    // As root the walk takes a mount namespace of its own (the programs it starts inherit it), in
    // which the folders FillDisk fills are small file systems.
    void MountSmallDisks()
    {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            throw Failure("no mount namespace for the walk");
        for (const char* dir : kSmallDisks) {
            std::filesystem::create_directories(m_box.Path(dir));
            if (mount("tmpfs", m_box.Path(dir).c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64m,mode=0755") != 0)
                throw Failure("no file system for " + m_box.Path(dir));
        }
        m_mounted = true;
    }
    void UnmountSmallDisks()
    {
        if (m_mounted)
            for (const char* dir : kSmallDisks)
                umount2(m_box.Path(dir).c_str(), MNT_DETACH);
        m_mounted = false;
    }

    // The simulated motors on the walk's link (a line put back: on the same link again).
    void StartMotors()
    {
        std::vector<std::string> sim = {VQX_MOTORSIM};
        sim.insert(sim.end(), m_program.sim.begin(), m_program.sim.end());
        sim.insert(sim.end(), {"--link", Link()});
        const int simLog = open(m_box.Path("sim.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        m_simPid = m_box.Start(sim, {}, simLog, simLog);
        close(simLog);
        for (int i = 0; i < 300 && !std::filesystem::exists(Link()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!std::filesystem::exists(Link()))
            throw Failure("the simulated motors did not start (" + m_box.Path("sim.log") + ")");
    }
    std::string Link() const { return m_box.Path("run/motors"); }

    // A process of VQX's (or a client's) with what it wrote to stderr.
    struct Proc {
        pid_t pid = -1;
        int errFd = -1;
        int status = 0;
        std::string err;
    };

    Proc Launch(const std::vector<std::string>& argv)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw Failure("no pipe");
        std::string lsan = std::string("suppressions=") + VQX_SOURCE_DIR + "/tests/desktop/lsan.supp:print_suppressions=0";
        if (const char* given = std::getenv("LSAN_OPTIONS"))
            lsan = std::string(given) + ":" + lsan;
        std::map<std::string, std::string> env = {{"VQX_HOME", VQX_STAGING_DIR}, {"LSAN_OPTIONS", lsan}};
        if (m_program.vqx)
            env["VQX_PORT"] = Link();
        const int out = open(m_box.Path("program.out").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        Proc p;
        p.pid = m_box.Start(argv, env, out, fds[1]);
        close(out);
        close(fds[1]);
        p.errFd = fds[0];
        fcntl(p.errFd, F_SETFL, O_NONBLOCK);
        return p;
    }

    static void Forget(Proc& p)
    {
        if (p.pid > 0) {
            kill(p.pid, SIGKILL);
            waitpid(p.pid, nullptr, 0);
        }
        if (p.errFd >= 0)
            close(p.errFd);
        p = Proc{};
    }

    void StartProgram()
    {
        if (m_main.errFd >= 0)
            close(m_main.errFd);
        m_main = Launch({m_program.exe});
        Note("start " + std::string(m_program.exe) + " (pid " + std::to_string(m_main.pid) + ")");
        Settle();
    }

    // The walk ends as the desktop session does under the program: the X server drops its
    // connection. The program ends by itself within a minute, with no sanitizer report and not
    // by a signal.
    void EndSession()
    {
        Drain();
        if (Exited())
            return;
        std::vector<Window> hidden;
        const std::vector<Win> shown = m_desk.Windows(m_main.pid, &hidden);
        const Window any = !shown.empty() ? shown.front().id : !hidden.empty() ? hidden.front() : 0;
        if (!any)
            return;
        Note("the session ends under the program");
        m_desk.Disconnect(any);
        for (int i = 0; i < 1200 && !Exited(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Drain();
        }
        Drain();
        if (m_main.pid > 0)
            throw Failure("the program did not end within 60 s after the session ended");
        if (WIFSIGNALED(m_main.status))
            throw Failure("the program ended by signal " + std::to_string(WTERMSIG(m_main.status)) +
                          " when the session ended");
    }

    // Reads what a process wrote to stderr; a sanitizer's report fails the walk once it is whole.
    void Drain(Proc& p)
    {
        char buf[65536];
        ssize_t n;
        auto read = [&] {
            while (p.errFd >= 0 && (n = ::read(p.errFd, buf, sizeof buf)) > 0) {
                m_programLog.write(buf, n);
                m_programLog.flush();
                p.err.append(buf, static_cast<size_t>(n));
            }
        };
        read();
        for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                                 "ERROR: UndefinedBehaviorSanitizer", "terminate called"}) {
            const size_t at = p.err.find(mark);
            if (at == std::string::npos)
                continue;
            // The sanitizer ends the program when its report is written.
            for (int i = 0; i < 600 && !Exited(p); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                read();
            }
            read();
            const size_t from = p.err.rfind('\n', at);
            m_report = p.err.substr(from == std::string::npos ? 0 : from + 1);
            throw Failure(std::string("sanitizer report (") + mark + ")" +
                          (&p == &m_second ? " of the second start" : ""));
        }
        if (p.err.size() > (1u << 20))
            p.err.erase(0, p.err.size() - (1u << 16));
    }
    void Drain() { Drain(m_main); }

    static bool Exited(Proc& p)
    {
        if (p.pid <= 0)
            return true;
        int status = 0;
        if (waitpid(p.pid, &status, WNOHANG) != p.pid)
            return false;
        p.pid = -1;
        p.status = status;
        return true;
    }
    bool Exited() { return Exited(m_main); }

    // The program's state after a step: a report or an unexpected end fail the walk; an end the
    // walk brought about (exit status 0) starts it again.
    void Check()
    {
        Drain();
        if (!Exited())
            return;
        Drain();
        if (WIFSIGNALED(m_main.status))
            throw Failure(std::string("the program was killed by signal ") + strsignal(WTERMSIG(m_main.status)));
        if (WEXITSTATUS(m_main.status) != 0)
            throw Failure("the program exited with status " + std::to_string(WEXITSTATUS(m_main.status)));
        ++m_restarts;
        // By dice of their own, so that the seeds kept walk the rest as before.
        if (m_program.vqx && m_sessions.Chance(40) && ClosedFromThePlayground())
            return;
        Note("the program ended; started again");
        StartProgram();
    }

    // A value of the program's settings (its registry file in the walk's folder).
    std::optional<std::string> Setting(const char* section, const char* name) const
    {
        platform::Registry reg(m_box.Path("reg/user.reg"), m_box.Path("reg/machine.reg"));
        return reg.GetString(platform::RegHive::CurrentUser, std::string("Software\\Korvessan\\VQX\\") + section, name);
    }

    // VQX started as a new user meets it, on its playground with the main window hidden (in play
    // mode when the playground no longer comes at the start), and closed there by the window
    // manager's close (a box that comes is closed too): its main window, never shown, leaves the
    // stored placement as it was, byte for byte. True when VQX runs on, its main window come up
    // (a box closed kept it): the walk goes on with it.
    bool ClosedFromThePlayground()
    {
        const std::optional<std::string> before = Setting("Settings", "WindowPos");
        platform::Registry reg(m_box.Path("reg/user.reg"), m_box.Path("reg/machine.reg"));
        const bool atStart =
            reg.GetDword(platform::RegHive::CurrentUser, "Software\\Korvessan\\VQX\\OptionBoxes", "ShowPlayground").value_or(1) != 0;
        ++m_playgroundCloses;
        Note(std::string("VQX started on its playground") + (atStart ? "" : " (-Play)") + ", to be closed there");
        if (m_main.errFd >= 0)
            close(m_main.errFd);
        m_main = atStart ? Launch({m_program.exe}) : Launch({m_program.exe, "-Play"});
        const auto deadline = Clock::now() + kAnswerWithin;
        int looks = 0;
        while (!Exited()) {
            Drain();
            if (Clock::now() > deadline)
                throw Failure("VQX started on its playground did not end within 60 s of its close");
            const std::vector<Win> shown = m_desk.Windows(m_main.pid);
            for (const Win& w : shown)
                if (w.title.find(kMainTitle) != std::string::npos) {
                    Note("the main window came up: " + Where(w));
                    return true;
                }
            if (!shown.empty() && !shown.back().popup && looks++ % 10 == 0) {
                Note("window manager's close of " + Where(shown.back()));
                m_desk.Close(shown.back().id);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        Drain();
        if (WIFSIGNALED(m_main.status) || WEXITSTATUS(m_main.status) != 0)
            throw Failure("VQX closed from its playground ended with status " + std::to_string(m_main.status));
        const std::optional<std::string> after = Setting("Settings", "WindowPos");
        if (after != before)
            throw Failure("VQX closed from its playground changed the main window's stored placement from \"" +
                          before.value_or("(none)") + "\" to \"" + after.value_or("(none)") + "\"");
        Note("VQX closed from its playground; the stored placement is " + before.value_or("(none)"));
        return false;
    }

    // Waits until the program answers a ping, checking it meanwhile; a minimised program is
    // brought back as from a task bar. Fails after 60 s without an answer.
    void Settle()
    {
        m_desk.Sync();
        const auto deadline = Clock::now() + kAnswerWithin;
        int tries = 0;
        while (Clock::now() < deadline) {
            Check();
            std::vector<Window> hidden;
            const std::vector<Win> shown = m_desk.Windows(m_main.pid, &hidden);
            if (shown.empty()) {
                if (!hidden.empty()) {
                    Note("activate " + Hex(hidden.back()) + " (from the task bar)");
                    m_desk.Activate(hidden.back());
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            // Any window's answer says the program's event loop runs; each try asks another.
            if (m_desk.Ping(shown[static_cast<size_t>(tries++) % shown.size()].id, 1000)) {
                Check();
                return;
            }
        }
        Check();
        if (m_desk.Windows(m_main.pid).empty())
            throw Failure("the program runs on with no window shown for 60 s");
        for (const Win& w : m_desk.Windows(m_main.pid))
            Note("shown: " + Where(w) + " at (" + std::to_string(w.x) + "," + std::to_string(w.y) + ") " +
                 std::to_string(w.w) + "x" + std::to_string(w.h));
        Backtrace();
        throw Failure("the program did not answer for 60 s");
    }

    void Backtrace()
    {
        if (m_main.pid <= 0 || access("/usr/bin/gdb", X_OK) != 0)
            return;
        const std::string out = m_box.Path("hang.txt");
        const std::string cmd = "/usr/bin/gdb -p " + std::to_string(m_main.pid) +
                                " -batch -ex 'thread apply all bt 40' >" + out + " 2>&1 </dev/null";
        if (std::system(cmd.c_str()) == 0) {
            std::ifstream in(out);
            m_report.assign(std::istreambuf_iterator<char>(in), {});
        }
    }

    // ---- the steps ------------------------------------------------------------------------------

    void Note(const std::string& text)
    {
        const std::string line = "step " + std::to_string(m_step) + ": " + text;
        m_log << line << std::endl;
        if (m_trace)
            std::cout << line << std::endl;
        m_last.push_back(line);
        if (m_last.size() > 40)
            m_last.pop_front();
    }

    static std::string Where(const Win& w)
    {
        return (w.popup ? "popup " : "'" + w.title + "' ") + Hex(w.id);
    }

    struct Key {
        const char* name;
        std::vector<unsigned long> modifiers;
        unsigned long key;
        int weight;
    };

    void OneStep()
    {
        const std::vector<Win> shown = m_desk.Windows(m_main.pid);
        if (shown.empty())
            return;
        if (m_program.vqx && m_dice.Below(100) < 2) {
            ReachSavedSource();
            return;
        }
        // Mostly the top: an open menu or popup, or the active dialog; else any window shown.
        std::vector<Win> managed;
        for (const Win& w : shown)
            if (!w.popup)
                managed.push_back(w);
        const Win& target = shown.back().popup && m_dice.Chance(60) ? shown.back()
                            : m_dice.Chance(50) && !managed.empty() ? managed.back()
                                                                    : m_dice.Pick(shown);
        const int x = target.x + m_dice.Below(target.w), y = target.y + m_dice.Below(target.h);
        const int kind = m_dice.Below(100);
        auto at = [&](const char* what, int px, int py) {
            return std::string(what) + " (" + std::to_string(px) + "," + std::to_string(py) + ") in " + Where(target);
        };
        if (kind < 24) {
            Note(at("click", x, y));
            m_desk.Click(x, y, 1, 1);
        } else if (kind < 32) {
            Note(at("double-click", x, y));
            m_desk.Click(x, y, 1, 2);
        } else if (kind < 40) {
            Note(at("right-click", x, y));
            m_desk.Click(x, y, 3, 1);
        } else if (kind < 46) {
            const int x1 = std::clamp(x + m_dice.Between(-80, 80), 0, m_desk.ScreenWidth() - 1);
            const int y1 = std::clamp(y + m_dice.Between(-80, 80), 0, m_desk.ScreenHeight() - 1);
            Note(at("drag", x, y) + " to (" + std::to_string(x1) + "," + std::to_string(y1) + ")");
            m_desk.Drag(x, y, x1, y1);
        } else if (kind < 74) {
            PressKey();
        } else if (kind < 80) {
            MenuByKeyboard();
        } else if (kind < 97) {
            TypeText();
        } else if (!managed.empty()) {
            const Win& w = m_dice.Pick(managed);
            Note("window manager's close of " + Where(w));
            m_desk.Close(w.id);
        }
    }

    // ---- one file, one window ----
    // The main window activated as by a click on its title (tool windows stay above it, but the
    // keys go to it); false when it is not shown or a box or menu is open.
    bool FocusMain()
    {
        if (BoxOnTop())
            return false;
        for (const Win& w : m_desk.Windows(m_main.pid))
            if (!w.popup && w.title.find(kMainTitle) != std::string::npos) {
                m_desk.Activate(w.id);
                Settle();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                Settle();
                return !BoxOnTop();
            }
        return false;
    }
    // The top window when it is a box or menu, else null.
    std::optional<Win> BoxOnTop()
    {
        const std::vector<Win> shown = m_desk.Windows(m_main.pid);
        if (shown.empty() || (!shown.back().popup && !shown.back().modal))
            return std::nullopt;
        return shown.back();
    }
    // Waits (a few seconds) for a box or menu on top.
    std::optional<Win> WaitForBox(int ms)
    {
        for (const auto until = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < until;) {
            Settle();
            if (auto box = BoxOnTop())
                return box;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }
    // Escape on whatever box or menu is on top, a few times.
    void EscapeBoxes()
    {
        for (int i = 0; i < 5 && BoxOnTop(); ++i) {
            Note("  key Escape");
            m_desk.Chord({}, XK_Escape);
            Settle();
        }
    }
    // In the file chooser `title` that comes next: the whole path typed over its file name, Enter
    // (again while a completion list takes it). False, after Escape, when the chooser did not
    // come or did not close.
    bool ChooseInBox(const std::string& title, const std::string& path)
    {
        const std::optional<Win> box = WaitForBox(10000);
        if (!box || box->title != title) {
            Note("  no \"" + title + "\" box came");
            EscapeBoxes();
            return false;
        }
        Note("  in '" + title + "': Ctrl+A, type " + path + ", Enter");
        m_desk.Chord({XK_Control_L}, XK_a);
        m_desk.Type(path);
        for (int i = 0; i < 3; ++i) {
            m_desk.Chord({}, XK_Return);
            Settle();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            Settle();
            const std::optional<Win> top = BoxOnTop();
            if (!top || top->id != box->id)
                return true;
        }
        Note("  the '" + title + "' box stays");
        EscapeBoxes();
        return false;
    }
    static std::string FileText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A source saved under a new name and reached again by real keys and clicks: Ctrl+N, "FOO=3",
    // Ctrl+F7 (Scan for errors) names it in the Save As box, a change typed and left unsaved, the
    // compiler message double-clicked where the information view shows it, File > Open (Ctrl+O)
    // of its path through a link to its folder, then Ctrl+S: the file holds the change only its
    // first window had, so the message and File > Open brought up that window and made no other.
    void ReachSavedSource()
    {
        // A full disk would keep the change from being saved.
        if (m_fullFor > 0 || !FocusMain())
            return;
        const std::string n = std::to_string(++m_reached);
        const std::string file = m_box.Path("home/reached" + n + ".tqs"), kept = "KEPT" + n;
        Note("a source saved under a new name and reached again: Ctrl+N, type \"FOO=3\" Enter, Ctrl+F7");
        m_desk.Chord({XK_Control_L}, XK_n);
        Settle();
        m_desk.Type("FOO=3");
        m_desk.Chord({}, XK_Return);
        m_desk.Chord({XK_Control_L}, XK_F7);
        if (!ChooseInBox("Save As", file))
            return;
        // The scan's "One or more Errors/Warnings were detected" box, where it is not turned off.
        if (WaitForBox(3000)) {
            Note("  key Enter");
            m_desk.Chord({}, XK_Return);
            Settle();
        }
        // The text went to the new window: the saved file holds it.
        if (BoxOnTop() || FileText(file).find("FOO") == std::string::npos) {
            Note("  not saved as typed");
            EscapeBoxes();
            return;
        }
        // The window manager may give the focus back to another editor after the box: the
        // change is then typed only where the main window's title shows the new file.
        if (!MainTitleShows("[reached" + n + ".tqs]")) {
            Note("  the new file's window is not the active one");
            return;
        }
        Note("  type \"" + kept + "=1\" Enter, left unsaved");
        m_desk.Type(kept + "=1");
        m_desk.Chord({}, XK_Return);
        Settle();
        DoubleClickMessage();
        EscapeBoxes();
        if (!FocusMain())
            return;
        const std::string link = m_box.Path("home-link");
        std::error_code ec;
        if (!std::filesystem::is_symlink(link, ec))
            std::filesystem::create_directory_symlink(m_box.Path("home"), link, ec);
        const std::string linked = link + "/reached" + n + ".tqs";
        Note("  key Ctrl+O");
        m_desk.Chord({XK_Control_L}, XK_o);
        if (!ChooseInBox("Open", linked))
            return;
        Note("  key Ctrl+S");
        m_desk.Chord({XK_Control_L}, XK_s);
        Settle();
        if (const std::optional<Win> box = WaitForBox(1000)) {
            // A Save As box: the file's window did not come up (the open failed: told by a box).
            Note("  '" + box->title + "' came");
            EscapeBoxes();
            return;
        }
        if (FileText(file).find(kept) == std::string::npos)
            throw Failure("a source saved as " + file + " and reached again by its compiler message and by File > Open"
                          " of " + linked + ": Ctrl+S did not save the change its window held (another window of the file came up)");
    }
    bool MainTitleShows(const std::string& text)
    {
        for (const Win& w : m_desk.Windows(m_main.pid))
            if (!w.popup && w.title.find(kMainTitle) != std::string::npos)
                return w.title.find(text) != std::string::npos;
        return false;
    }
    // Double-clicks the first error of the information view where the main window shows it: its
    // icon, a red disc crossed by a white bar, the highest on the screen. None seen: nothing.
    void DoubleClickMessage()
    {
        for (const Win& w : m_desk.Windows(m_main.pid)) {
            if (w.popup || w.title.find(kMainTitle) == std::string::npos)
                continue;
            const std::vector<unsigned long> px = m_desk.Pixels(w.x, w.y, w.w, w.h);
            auto red = [&](int x, int y) {
                const unsigned long p = px[static_cast<size_t>(y) * static_cast<size_t>(w.w) + static_cast<size_t>(x)];
                return (p >> 16 & 255) > 160 && (p >> 8 & 255) < 90 && (p & 255) < 90;
            };
            auto white = [&](int x, int y) {
                const unsigned long p = px[static_cast<size_t>(y) * static_cast<size_t>(w.w) + static_cast<size_t>(x)];
                return (p >> 16 & 255) > 220 && (p >> 8 & 255) > 220 && (p & 255) > 220;
            };
            auto icon = [&](int x, int y) {
                for (int i = 0; i < 12; ++i)
                    if (!red(x + i, y - 2) || !red(x + i, y + 2) || (i >= 2 && i < 10) != white(x + i, y))
                        return false;
                return true;
            };
            for (int y = 2; !px.empty() && y + 2 < w.h; ++y)
                for (int x = 0; x + 12 <= w.w; ++x)
                    if (icon(x, y)) {
                        Note("  double-click its message (the error icon at " + std::to_string(w.x + x + 6) + "," +
                             std::to_string(w.y + y) + ")");
                        m_desk.Click(w.x + x + 6, w.y + y, 1, 2);
                        Settle();
                        return;
                    }
            Note("  no error of the information view in sight");
            return;
        }
    }

    void PressKey()
    {
        static const std::vector<Key> keys = {
            {"Escape", {}, XK_Escape, 8},          {"Enter", {}, XK_Return, 8},
            {"Tab", {}, XK_Tab, 8},                {"Shift+Tab", {XK_Shift_L}, XK_Tab, 2},
            {"space", {}, XK_space, 5},            {"Delete", {}, XK_Delete, 3},
            {"F1", {}, XK_F1, 3},                  {"F5", {}, XK_F5, 2},
            {"Down", {}, XK_Down, 3},              {"Up", {}, XK_Up, 2},
            {"Left", {}, XK_Left, 1},              {"Right", {}, XK_Right, 2},
            {"Ctrl+N", {XK_Control_L}, XK_n, 1},   {"Ctrl+O", {XK_Control_L}, XK_o, 1},
            {"Ctrl+S", {XK_Control_L}, XK_s, 1},   {"Ctrl+W", {XK_Control_L}, XK_w, 1},
            {"Ctrl+F4", {XK_Control_L}, XK_F4, 1}, {"Alt+F4", {XK_Alt_L}, XK_F4, 1},
        };
        int total = 0;
        for (const Key& k : keys)
            total += k.weight;
        int roll = m_dice.Below(total);
        for (const Key& k : keys) {
            if ((roll -= k.weight) >= 0)
                continue;
            Note(std::string("key ") + k.name);
            m_desk.Chord(k.modifiers, k.key);
            return;
        }
    }

    // Alt and a menu's letter (mostly one of the menu bar's), arrows through it, then Enter or Escape.
    void MenuByKeyboard()
    {
        static const std::string letters = "fevcbthfevcbthabcdefghijklmnopqrstuvwxyz";
        const char letter = letters[static_cast<size_t>(m_dice.Below(static_cast<int>(letters.size())))];
        std::string text = std::string("Alt+") + letter;
        m_desk.Chord({XK_Alt_L}, static_cast<unsigned long>(letter));
        std::vector<unsigned long> moves;
        static const std::vector<std::pair<const char*, unsigned long>> arrows = {
            {"Down", XK_Down}, {"Down", XK_Down}, {"Down", XK_Down}, {"Right", XK_Right}, {"Left", XK_Left}, {"Up", XK_Up}};
        for (int i = m_dice.Below(6); i > 0; --i) {
            const auto& [name, key] = m_dice.Pick(arrows);
            text += std::string(" ") + name;
            moves.push_back(key);
        }
        const bool enter = m_dice.Chance(65);
        text += enter ? " Enter" : " Escape";
        moves.push_back(enter ? XK_Return : XK_Escape);
        Note("menu " + text);
        for (unsigned long key : moves) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            m_desk.Chord({}, key);
        }
    }

    void TypeText()
    {
        static const std::vector<std::string> fixed = {"RP", "-1", "99999999999", "\"", "'", "\"a b\"", "0", "1.5", "RW"};
        std::string text;
        switch (m_dice.Below(4)) {
        case 0: text = m_dice.Pick(fixed); break;
        case 1:
            for (int i = m_dice.Between(1, 8); i > 0; --i)
                text += static_cast<char>((m_dice.Chance(30) ? 'A' : 'a') + m_dice.Below(26));
            break;
        case 2:
            for (int i = m_dice.Between(1, 6); i > 0; --i)
                text += static_cast<char>('0' + m_dice.Below(10));
            break;
        default: text = m_dice.Pick(fixed) + " " + m_dice.Pick(fixed); break;
        }
        const bool enter = m_dice.Chance(30);
        Note("type \"" + text + "\"" + (enter ? " Enter" : ""));
        m_desk.Type(text);
        if (enter)
            m_desk.Chord({}, XK_Return);
    }

    // ---- the world around the program ----------------------------------------------------------

    // Before each step: the line put back when its time is up; now and then a second start or
    // the line pulled.
    void WorldStep()
    {
        if (m_lineOut > 0 && --m_lineOut == 0) {
            Note("the motors' line put back");
            StartMotors();
        }
        if (m_fullFor > 0 && --m_fullFor == 0)
            FreeDisk();
        const int roll = m_world.Below(1000);
        if (roll < 25 && m_program.vqx)
            SecondStart(PickFile());
        else if (roll < 45 && m_lineOut == 0)
            PullLine();
        else if (roll < 60 && m_program.vqx)
            ChangeFile(PickFile());
        else if (roll < 70 && m_fullFor == 0 && m_box.Privileged())
            FillDisk();
        else if (roll < 95)
            TaskBar();
        else if (roll < 110 && m_program.vqx)
            ProjectRound();
        else if (roll < 130 && m_lineOut == 0)
            m_pullUnderBox = true;
        // The line pulled once a box or menu is open.
        if (m_pullUnderBox && m_lineOut == 0) {
            const std::vector<Win> shown = m_desk.Windows(m_main.pid);
            if (!shown.empty() && (shown.back().popup || shown.back().modal)) {
                m_pullUnderBox = false;
                Note("under " + Where(shown.back()) + ":");
                PullLine();
            }
        }
    }

    // A task bar minimises one of the program's windows shown (WM_CHANGE_STATE to IconicState),
    // or brings back one that is minimised.
    void TaskBar()
    {
        std::vector<Window> hidden;
        std::vector<Win> managed;
        for (const Win& w : m_desk.Windows(m_main.pid, &hidden))
            if (!w.popup)
                managed.push_back(w);
        if (!hidden.empty() && m_world.Chance(40)) {
            const Window w = m_world.Pick(hidden);
            Note("task bar: activate " + Hex(w));
            m_desk.Activate(w);
        } else if (!managed.empty()) {
            const Win& w = m_world.Pick(managed);
            Note("task bar: minimise " + Where(w));
            m_desk.Minimise(w.id);
        }
        Settle();
    }

    // File > Close Project or File > Recent Projects > 1 by the main window's menu (Alt+F, then its
    // letter), with the tool windows open, some minimised first by the task bar; after a close, the
    // project back from Recent Projects now and then. The boxes they bring are left to the user's
    // steps.
    void ProjectRound()
    {
        std::vector<Win> managed;
        const Win* main = nullptr;
        for (const Win& w : m_desk.Windows(m_main.pid))
            if (!w.popup)
                managed.push_back(w);
        for (const Win& w : managed)
            if (w.title.find(kMainTitle) != std::string::npos)
                main = &w;
        if (!main || managed.back().modal)
            return;
        for (const Win& w : managed)
            if (&w != main && m_world.Chance(30)) {
                Note("task bar: minimise " + Where(w));
                m_desk.Minimise(w.id);
            }
        Note("task bar: activate " + Where(*main));
        m_desk.Activate(main->id);
        Settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const bool close = m_world.Chance(60);
        if (close)
            Keys("File > Close Project: Alt+f l", XK_f, {XK_l});
        if (!close || m_world.Chance(50)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            Keys("File > Recent Projects > 1: Alt+f t 1", XK_f, {XK_t, XK_1});
        }
    }

    // A file of the home changed under the program, as another program or user would: cut short,
    // emptied, partly overwritten with bytes at random, or deleted.
    void ChangeFile(const std::string& file)
    {
        if (file.empty())
            return;
        std::error_code ec;
        const auto size = static_cast<int>(std::min<std::uintmax_t>(std::filesystem::file_size(file, ec), 1u << 20));
        if (ec)
            return;
        switch (m_world.Below(4)) {
        case 0:
            Note("the file " + file + " cut short");
            std::filesystem::resize_file(file, static_cast<std::uintmax_t>(m_world.Below(size + 1)), ec);
            break;
        case 1:
            Note("the file " + file + " emptied");
            std::filesystem::resize_file(file, 0, ec);
            break;
        case 2: {
            Note("the file " + file + " partly overwritten");
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(m_world.Below(size + 1));
            for (int i = m_world.Between(1, 64); i > 0; --i)
                f.put(static_cast<char>(m_world.Below(256)));
            break;
        }
        default:
            Note("the file " + file + " deleted");
            std::filesystem::remove(file, ec);
        }
    }

    // The disk fills up for some steps: the walk's home, temporary and registry folders (each a
    // small file system of its own, see Prepare) get a file that takes all their room.
    void FillDisk()
    {
        m_fullFor = m_world.Between(2, 15);
        Note("the disk full for " + std::to_string(m_fullFor) + " steps");
        const std::vector<char> block(1 << 16, 'F');
        for (const char* dir : kSmallDisks) {
            std::FILE* f = std::fopen(m_box.Path(std::string(dir) + "/.filler").c_str(), "wb");
            if (!f)
                continue;
            while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
            }
            // The last bytes a block did not take.
            while (std::fputc('F', f) != EOF && std::fflush(f) == 0) {
            }
            std::fclose(f);
        }
    }
    void FreeDisk()
    {
        Note("the disk has room again");
        for (const char* dir : kSmallDisks)
            std::remove(m_box.Path(std::string(dir) + "/.filler").c_str());
    }

    // A file of VQX's kinds in the walk's home (those it was given and those the walk saved), or
    // none.
    std::string PickFile()
    {
        namespace fs = std::filesystem;
        if (m_world.Chance(15))
            return {};
        std::vector<std::string> files;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(m_box.Path("home"), fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (it->is_directory(ec) && name.front() == '.') {
                it.disable_recursion_pending();
                continue;
            }
            std::string ext = it->path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
            if (it->is_regular_file(ec) && std::find(kVqxFiles.begin(), kVqxFiles.end(), ext) != kVqxFiles.end())
                files.push_back(it->path().string());
        }
        std::sort(files.begin(), files.end());
        return files.empty() ? std::string() : m_world.Pick(files);
    }

    // VQX started again, as from a shell or a file manager: it says "VQX is already running.",
    // and once that is answered (by the window manager's close) hands its command line to the
    // running VQX and ends. When the running VQX ended meanwhile, the new one is the program.
    void SecondStart(const std::string& file)
    {
        Check();
        std::vector<std::string> argv = {m_program.exe};
        if (!file.empty())
            argv.push_back(file);
        Note("second start of VQX " + (file.empty() ? std::string("with no file") : "with " + file));
        ++m_secondStarts;
        m_second = Launch(argv);
        const auto deadline = Clock::now() + kAnswerWithin;
        int closes = 0;
        while (Clock::now() < deadline) {
            Drain(m_second);
            if (Exited(m_second)) {
                Drain(m_second);
                const int status = m_second.status;
                Forget(m_second);
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    throw Failure("the second start ended with status " + std::to_string(status));
                return;
            }
            Drain();
            if (Exited()) {
                // The running VQX ended before the second start reached it: the second is VQX now.
                Drain();
                if (WIFSIGNALED(m_main.status) || WEXITSTATUS(m_main.status) != 0)
                    throw Failure("the program ended with status " + std::to_string(m_main.status));
                Note("the program had ended; the second start is the program (pid " + std::to_string(m_second.pid) + ")");
                if (m_main.errFd >= 0)
                    close(m_main.errFd);
                m_main = m_second;
                m_second = Proc{};
                ++m_restarts;
                return;
            }
            for (const Win& w : m_desk.Windows(m_second.pid))
                if (!w.popup && closes++ % 10 == 0) {
                    Note("window manager's close of the second start's " + Where(w));
                    m_desk.Close(w.id);
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        throw Failure("the second start did not end in 60 s");
    }

    // The motors' line pulled: the simulated motors end; a few steps later they are back.
    void PullLine()
    {
        m_lineOut = m_world.Between(1, 6);
        ++m_linePulls;
        Note("the motors' line pulled for " + std::to_string(m_lineOut) + " steps");
        if (m_simPid > 0) {
            kill(m_simPid, SIGTERM);
            waitpid(m_simPid, nullptr, 0);
            m_simPid = -1;
        }
    }

    // ---- the tool windows at the start ----------------------------------------------------------

    void Keys(const std::string& text, unsigned long first, const std::vector<unsigned long>& then)
    {
        Note(text);
        m_desk.Chord({XK_Alt_L}, first);
        for (unsigned long key : then) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            m_desk.Chord({}, key);
        }
        Settle();
    }

    // Alt and a menu bar letter, `downs` times Down from its first item, Enter: a new window comes
    // (a "Select Motor" box on the way takes its first motor). A window that does not come is
    // noted, and the walk goes on from there.
    void OpenFromMenu(char letter, int downs, const std::string& what)
    {
        std::vector<unsigned long> keys(static_cast<size_t>(downs), XK_Down);
        keys.push_back(XK_Return);
        std::vector<Window> before;
        const std::vector<Win> shown = m_desk.Windows(m_main.pid);
        for (const Win& w : shown) {
            before.push_back(w.id);
            // The menus are the main window's: it comes to the front first, as by a click on its title.
            if (w.title.find(kMainTitle) != std::string::npos && w.id != shown.back().id) {
                m_desk.Activate(w.id);
                Settle();
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                Settle();
            }
        }
        Keys("setup: " + what + ": Alt+" + letter + " Down x" + std::to_string(downs) + " Enter", static_cast<unsigned long>(letter), keys);
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            Settle();
            const std::vector<Win> now = m_desk.Windows(m_main.pid);
            if (!now.empty() && now.back().title == "Select Motor") {
                Note("setup: Select Motor: Enter");
                m_desk.Chord({}, XK_Return);
                continue;
            }
            for (const Win& w : now)
                if (!w.popup && std::find(before.begin(), before.end(), w.id) == before.end()) {
                    Note("setup: " + what + ": '" + w.title + "' came");
                    ++m_opened;
                    return;
                }
        }
        Note("setup: " + what + " did not come");
    }

    // The main window on top for a second, with nothing over it.
    bool MainOnTop(int ms)
    {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) {
            Settle();
            const std::vector<Win> shown = m_desk.Windows(m_main.pid);
            if (shown.empty() || shown.back().title.find(kMainTitle) == std::string::npos)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }

    void FindMotorsAtStart()
    {
        // The logo goes by itself; a start question or tip is answered by Escape.
        const auto start = Clock::now();
        while (!MainOnTop(1000)) {
            if (Clock::now() - start > std::chrono::seconds(30))
                throw Failure("setup: the main window did not come on top");
            if (Clock::now() - start > std::chrono::seconds(4)) {
                Note("setup: Escape");
                m_desk.Chord({}, XK_Escape);
            }
        }
        // Communication > Find Motors, then its please-wait box comes and goes.
        Keys("setup: Find Motors: Alt+c Down x3 Enter", XK_c, {XK_Down, XK_Down, XK_Down, XK_Return});
        const auto found = Clock::now();
        while (!MainOnTop(1500))
            if (Clock::now() - found > std::chrono::seconds(60))
                throw Failure("setup: Find Motors did not end");
    }

    void OpenToolWindows()
    {
        FindMotorsAtStart();
        // Tools: Tuner, Motor View, New Monitor View, Chart View, Tessaraxon Playground.
        OpenFromMenu('t', 0, "Tuner");
        OpenFromMenu('t', 2, "Motor View");
        OpenFromMenu('t', 3, "Monitor");
        OpenFromMenu('t', 4, "Chart View");
        OpenFromMenu('t', 5, "Playground");
        std::cout << "desktop walk: " << m_opened << " of 5 tool windows opened at the start" << std::endl;
    }

    // The motors found, a source of the folder handed over by a second start, F5 in its editor
    // (Compile and Transmit), its first motor chosen: the walk begins while the download runs.
    void StartDownload()
    {
        FindMotorsAtStart();
        SecondStart(m_box.Path("home/Walk.tqs"));
        bool shown = false;
        for (int i = 0; i < 100 && !shown; ++i) {
            Settle();
            for (const Win& w : m_desk.Windows(m_main.pid))
                shown = shown || w.title.find("Walk.tqs") != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!shown)
            Note("setup: no window names the source (a maximised editor does not)");
        Note("setup: key F5");
        m_desk.Chord({}, XK_F5);
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Settle();
            const std::vector<Win> now = m_desk.Windows(m_main.pid);
            if (!now.empty() && now.back().title == "Select Motor") {
                Note("setup: Select Motor: Enter");
                m_desk.Chord({}, XK_Return);
                std::cout << "desktop walk: the download started" << std::endl;
                return;
            }
        }
        Note("setup: Select Motor did not come");
    }

    const Program& m_program;
    const uint32_t m_seed;
    const int m_steps;
    const bool m_trace;
    vqxtest::Dice m_dice;
    vqxtest::Dice m_world; // the world's dice: second starts and the line
    vqxtest::Dice m_sessions; // VQX started on its playground and closed there
    desk::Sandbox m_box;
    desk::XDesk m_desk;
    std::ofstream m_log, m_programLog;
    std::deque<std::string> m_last;
    std::string m_report;
    Proc m_main, m_second;
    pid_t m_simPid = -1;
    bool m_mounted = false;
    bool m_pullUnderBox = false;
    int m_playgroundCloses = 0;
    int m_step = 0, m_restarts = 0, m_opened = 0, m_secondStarts = 0, m_linePulls = 0, m_lineOut = 0, m_fullFor = 0;
    int m_reached = 0;

    void Report(const std::string& what)
    {
        m_desk.SaveScreen(m_box.Path("screen.ppm"));
        std::ostringstream out;
        out << "desktop walk FAILED: " << m_program.name << " seed " << m_seed << ", step " << m_step << " of "
            << m_steps << ": " << what << "\n"
            << "walk it again: scripts/desktop-session " << VQX_BUILD_DIR << "/tests/desktop/vqx-desktopwalk --program "
            << m_program.name << " --seed " << m_seed << " --steps " << m_steps << "\n"
            << "the last steps:\n";
        for (const std::string& line : m_last)
            out << "  " << line << "\n";
        if (!m_report.empty())
            out << m_report.substr(0, 40000) << "\n";
        out << "(walk log, program output, the screen at the end: " << m_box.Folder() << ")\n";
        m_log << out.str();
        std::cout << out.str() << std::flush;
    }
};

} // namespace

int main(int argc, char** argv)
{
    std::string name = "vqx";
    uint32_t seed = 1;
    int steps = 100;
    bool trace = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--program")
            name = value, ++i;
        else if (arg == "--seed")
            seed = static_cast<uint32_t>(std::strtoul(value, nullptr, 10)), ++i;
        else if (arg == "--steps")
            steps = std::atoi(value), ++i;
        else if (arg == "--trace")
            trace = true;
        else {
            std::cerr << "usage: vqx-desktopwalk --program vqx|vqx-tools|vqx-download|synmove|iotester|jogger --seed N --steps N [--trace]\n";
            return 2;
        }
    }
    for (const Program& p : kPrograms)
        if (name == p.name) {
            try {
                Walk walk(p, seed, steps, trace);
                return walk.Run();
            } catch (const std::exception& e) {
                std::cerr << "desktop walk: " << e.what() << "\n";
                return 2;
            }
        }
    std::cerr << "desktop walk: no program " << name << "\n";
    return 2;
}
