// The handles a window keeps across a box: a port found again only while it is still the
// project's port at its place, a motor only while it is still the one held there.
#include <gtest/gtest.h>

#include "app/project/Project.h"
#include "app/shell/HeldMotor.h"
#include "app/shell/HeldPort.h"
#include "core/motor/Motor.h"
#include "core/port/CommPort.h"
#include "tests/common/TestSession.h"

#include <functional>
#include <memory>

namespace {

std::unique_ptr<CCommPort> MakePort(const std::string& name, int address)
{
    auto port = std::make_unique<CCommPort>();
    port->Name = name;
    auto* m = new CMotor;
    m->Address = address;
    m->SetPort(port.get());
    port->motors.Add(m);
    port->RebuildAddressTable();
    return port;
}

// Two ports of a project, and a third one made before anything goes (so at an address of its own).
struct Ports {
    CProject project;
    CTestSession session{project};
    std::unique_ptr<CCommPort> spare = MakePort("Spare", 4);

    Ports()
    {
        project.AddPort(MakePort("Com1", 1));
        project.AddPort(MakePort("Com2", 2));
    }
};

// What happens to the port list under the box.
struct Row {
    const char* name;
    std::function<void(Ports&)> meanwhile;
    bool portThere;
};

const Row kRows[] = {
    {"nothing", [](Ports&) {}, true},
    {"another port deleted after it", [](Ports& h) { h.project.RemovePort(1); }, true},
    {"deleted", [](Ports& h) { h.project.RemovePort(0); }, false},
    {"replaced at its place by a new port",
     [](Ports& h) {
         h.project.RemovePort(0);
         h.project.InsertPort(0, std::move(h.spare));
     },
     false},
    {"moved to another place", [](Ports& h) { h.project.InsertPort(0, std::move(h.spare)); }, false},
};

TEST(Held, APortAndItsMotorsAreFoundOnlyAtTheirPlace)
{
    for (const Row& row : kRows) {
        Ports h;
        CCommPort* port = h.project.Port(0);
        CMotor& motor = *port->motors.GetAt(0);
        const shell::CHeldPort heldPort(h.session, port);
        const shell::CHeldMotor heldMotor(h.session, motor);
        std::unique_ptr<CMotor> standIn = h.session.StandIn({0, 9});
        const shell::CHeldMotor heldStandIn(h.session, *standIn);
        row.meanwhile(h);
        EXPECT_EQ(heldPort.Get(), row.portThere ? port : nullptr) << row.name;
        EXPECT_EQ(heldMotor.Get(), row.portThere ? &motor : nullptr) << row.name;
        EXPECT_EQ(heldStandIn.Get(), row.portThere ? standIn.get() : nullptr) << row.name;
    }
}

TEST(Held, WhatWasNotTheProjectsIsNeverGivenBack)
{
    Ports h;
    CProject& project = h.project;
    CTestSession& session = h.session;
    // A copy of the project's port (a dialog's working port), and no port at all.
    CCommPort copy;
    copy = *project.Port(0);
    EXPECT_EQ(shell::CHeldPort(session, &copy).Get(), nullptr);
    EXPECT_EQ(shell::CHeldPort(session, nullptr).Get(), nullptr);
    EXPECT_EQ(shell::CHeldPort().Get(), nullptr);
    EXPECT_EQ(shell::CHeldMotor().Get(), nullptr);
    // A motor replaced at its address by detection: the new one is not the one held.
    CCommPort& port = *project.Port(1);
    const shell::CHeldMotor held(session, *port.motors.GetAt(0));
    auto* again = new CMotor;
    again->Address = 2;
    again->SetPort(&port);
    port.motors.Add(again);
    port.motors.RemoveAt(0);
    port.RebuildAddressTable();
    EXPECT_EQ(session.Find({1, 2}), again);
    EXPECT_EQ(held.Get(), nullptr);
}

} // namespace
