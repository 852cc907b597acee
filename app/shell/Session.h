#pragma once
// The session every window is handed: the open project, VQX's operation context, its motors found
// by port and address, and the two things that wait for the user (the communication-error
// question, work that must not run under a box). Qt-free, so that the windows' logic classes take
// it as it is and tests hand them one of their own.
//
// A window keeps a MotorRef, never a CMotor* or CCommPort*, across anything that returns to the
// event loop (a box, a please-wait pump, a timer): after it, Find() gives the motor as it is now
// or null when it went (docs/design/window-lifetimes.md).

#include "core/VQXException.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CCommPort;
class CMotor;
class CProject;
namespace ui {
class COperationContext;
}

namespace shell {

// A motor by its port's place in the project's port list and its address on that port.
struct MotorRef {
    int port = -1;
    int address = -1;
    bool operator==(const MotorRef&) const = default;
    // The one key of a motor (the selection word of Select Motor and watch items, an error's data
    // word): port index in the low 16 bits, address in the high 16 bits.
    uint32_t Key() const { return MakeMotorDataWord(port, address & 0xFFFF); }
    static MotorRef FromKey(uint32_t key) { return {DataWordPort(key), DataWordAddress(key)}; }
};

// The name of a record that stands for an address the project holds no motor at.
inline std::string StandInName(int address, const std::string& portName)
{
    return "Motor Address=" + std::to_string(address) + " in port \"" + portName + "\"";
}

// Where motors and ports are found by their place: the session over the project, or a tool's own
// list of the project's ports that its notices keep (the playground's). What a held motor is
// looked up in (CHeldMotor).
class IMotorPlaces {
public:
    virtual ~IMotorPlaces() = default;
    // The project's motor at `ref` now; null when the port or the motor is not there.
    virtual CMotor* Find(MotorRef ref) = 0;
    // The place of `port` in the project's port list; -1 when it is not one of the project's (a
    // port deleted or replaced under a box). Compares the pointer only: never reads through it.
    virtual int IndexOf(const CCommPort* port) = 0;
    // The ref of a motor of the project ({-1, address} when its port is not the project's).
    virtual MotorRef RefOf(const CMotor& motor) = 0;
};

class ISession : public IMotorPlaces {
public:
    virtual CProject& Project() = 0;
    // VQX's own context: every port of the project works in it.
    virtual ui::COperationContext& Context() = 0;
    // What the user points at: the terminal's current port and its target address ({-1, 0}
    // without a current port, address 0 when none is set), and the configuration tree's motor.
    virtual MotorRef TerminalTarget() = 0;
    virtual CMotor* TreeMotor() = 0;
    // The terminal's target as the preselection of Select Motor (the first port without one).
    uint32_t TerminalKey()
    {
        MotorRef t = TerminalTarget();
        t.port = t.port < 0 ? 0 : t.port;
        return t.Key();
    }
    // A motor record for an address the project holds no motor at, on the project's port
    // (named "Motor Address=N in port "name""), nothing read from it yet; null without that port.
    // The caller owns it and lets go of it when the port goes.
    virtual std::unique_ptr<CMotor> StandIn(MotorRef ref) = 0;
    // The communication-error question for the motor at `ref` after `code` failed; `then` gets the
    // answer (commerror::ShouldStop and the rest), 0 when the motor is gone. `then` may run after
    // the call returned and after the caller's window closed: it checks before touching it.
    // `owner`, when given, is the asking window's life: a question that waits is not asked for a
    // window that closed meanwhile.
    virtual void RequestCommError(MotorRef ref, int32_t code, std::function<void(uint32_t answer)> then,
                                  std::weak_ptr<bool> owner) = 0;
    // Runs `run` once VQX is free (no box or menu open, no long operation, no command under way),
    // one at a time in the order asked, never inside the caller's own call. `run` finds again
    // what it works on.
    virtual void WhenFree(std::function<void()> run) = 0;
};

} // namespace shell
