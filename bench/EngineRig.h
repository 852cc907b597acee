#pragma once
// What the engine's benchmarks share: the library registered for this process, a paced simulated
// chain of one motor, and engine calls whose failure becomes the case's error.
#include "VQXEngine.h"

#include "tests/common/TempFolder.h"
#include "tests/sim/wiring/SerialRig.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace bench {

// Registers the engine library in a registry of its own for this process; false when it cannot.
inline bool RegisterEngine(const TempFolder& registry)
{
    setenv("VQX_REGISTRY_DIR", registry.Path().c_str(), 1);
    const std::string command =
        "VQX_REGISTRY_DIR='" + registry.Path() + "' '" VQX_REGSVR "' '" VQX_ENGINE_LIBRARY "' > /dev/null";
    return std::system(command.c_str()) == 0;
}

// One motor with echo on a chain paced at the rate; `realTime`: the line's thread asks for a real-
// time priority (refused: normal priority, as for a user who may not raise it).
inline std::unique_ptr<vqxsim::SerialRig> PacedChainOfOne(int baud, bool addressed, bool realTime = true)
{
    vqxsim::MotorProfile profile;
    profile.channel[0].baud = baud;
    profile.echo[0] = true;
    vqxsim::SerialOptions options;
    options.pacing = true;
    options.realTime = realTime;
    return vqxsim::SerialRig::Chain(vqxsim::MakeProfiles(1, profile, addressed), options);
}

// A failed engine call: its error information as the case's error.
inline void CheckCall(HRESULT hr, const char* what)
{
    if (FAILED(hr))
        throw std::runtime_error(std::string(what) + ": " + vqxcom::TakeErrorInfo().description);
}

// The engine's host on the chain's line: the chain comes up at the port's saved rate, is addressed
// (one motor), and the rate asked for follows once it is up.
inline vqxcom::ComPtr<IVQXComm> OpenEngineChain(const vqxsim::SerialRig& rig, int baud)
{
    vqxcom::ComPtr<IVQXComm> comm;
    CheckCall(CoCreateInstance(CLSID_VQXHost, nullptr, CLSCTX_INPROC_SERVER, IID_IVQXComm, comm.outVoid()), "host");
    CheckCall(comm->OpenPort(vqxcom::Bstr(rig.DevicePath()).get()), "OpenPort");
    CheckCall(comm->put_MaxMotors(1), "MaxMotors");
    CheckCall(comm->EstablishChain(), "EstablishChain");
    LONG addressed = 0;
    CheckCall(comm->AddressMotorChain(&addressed), "AddressMotorChain");
    if (addressed != 1)
        throw std::runtime_error("the chain was addressed with " + std::to_string(addressed) + " motors");
    CheckCall(comm->put_BaudRate(baud), "BaudRate");
    LONG now = 0;
    CheckCall(comm->get_BaudRate(&now), "BaudRate");
    if (now != baud)
        throw std::runtime_error("the port runs at " + std::to_string(now));
    return comm;
}

} // namespace bench
