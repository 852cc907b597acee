// Downloads in a row through the engine library (its own download by address, and a motor
// object's download of a string) and through the program's core, each into a
// simulated motor of a paced chain at 38400 bit/s behind a pseudo-terminal, counting the downloads
// that fail and why. Run it beside busy loops to see whether a loaded machine costs transfers
// (an echo or reply that arrived must never be given up on):
//   probe_download_repeat [downloads per side, 200] [program bytes, 2000] [engine|core|both]
// VQX_PROBE_SIM_NORMAL_PRIORITY=1 keeps the simulated motors at normal priority. Prints the
// losses of each side; the exit status is non-zero when a download failed.
#include "VQXEngine.h"

#include "bench/ChainPort.h"
#include "bench/EngineRig.h"
#include "core/VQXException.h"
#include "core/motor/Motor.h"
#include "core/port/CommPort.h"
#include "core/settings/Options.h"
#include "core/transfer/DownloadFlags.h"
#include "core/ui/OperationContext.h"
#include "tests/common/TempFolder.h"
#include "tests/engine/CompiledImage.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBaud = 38400;

std::string Image(size_t size)
{
    std::string body;
    for (int i = 0; body.size() + 16 < size; ++i)
        body += "a=a+" + std::to_string(i % 1000) + "\n";
    body += "END\n";
    return CompiledImage(body);
}

std::unique_ptr<vqxsim::SerialRig> Rig(bool addressed)
{
    const char* normal = std::getenv("VQX_PROBE_SIM_NORMAL_PRIORITY");
    return bench::PacedChainOfOne(kBaud, addressed, !normal || !*normal || std::string(normal) == "0");
}

void Check(HRESULT hr, const char* what) { bench::CheckCall(hr, what); }

// Runs one side's downloads; prints and returns how many failed.
int Repeat(const char* side, int count, const std::function<void()>& download)
{
    std::map<std::string, int> errors;
    int lost = 0;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        try {
            download();
        } catch (const CVQXException& e) {
            ++lost;
            ++errors[e.GetMessage()];
        } catch (const std::exception& e) {
            ++lost;
            ++errors[e.what()];
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%s download: %d lost in %d (%.1f s in all)\n", side, lost, count, seconds);
    for (const auto& [text, n] : errors)
        std::printf("  %d x %s\n", n, text.c_str());
    std::fflush(stdout);
    return lost;
}

int EngineSide(int count, const std::string& image)
{
    auto rig = Rig(false); // the engine addresses it
    vqxcom::ComPtr<IVQXComm> comm = bench::OpenEngineChain(*rig, kBaud);
    // The engine's own download of a file by address, and a motor object's download of a string
    // (through the core's transfer).
    TempFolder folder;
    const std::string file = folder.Path() + "/probe.tqx";
    {
        std::ofstream out(file, std::ios::binary);
        out << image;
    }
    const vqxcom::Bstr fileName(file);
    int lost = Repeat("engine (IVQXComm::Download)", count, [&] { Check(comm->Download(1, fileName.get()), "Download"); });
    vqxcom::ComPtr<IVQXMotor> motor;
    Check(comm->GetMotor(1, motor.out()), "GetMotor");
    const vqxcom::Bstr program(image);
    lost += Repeat("engine (IVQXMotor::DownloadProgramStr)", count, [&] {
        LONG result = 0;
        Check(motor->DownloadProgramStr(program.get(), VQX_DL_NO_PROGRAM_CHECK, &result), "DownloadProgramStr");
        if (result != 1)
            throw std::runtime_error("the download reported " + std::to_string(result));
    });
    return lost;
}

int CoreSide(int count, const std::string& image)
{
    auto rig = Rig(true);
    ui::COperationContext context;
    context.Options().DownloadDelay = 0;
    CCommPort port;
    SetUpChainPort(port, context, rig->DevicePath(), kBaud, 1);
    CMotor& motor = AddBenchMotor(port, 1);
    port.OpenPort();
    return Repeat("core", count, [&] { motor.DownloadImage(image, false, transfer::DL_NO_MEMORY_CHECK); });
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    const size_t size = argc > 2 ? size_t(std::atol(argv[2])) : 2000;
    const std::string which = argc > 3 ? argv[3] : "both";
    if (count <= 0 || size < 64 || (which != "engine" && which != "core" && which != "both")) {
        std::printf("usage: probe_download_repeat [downloads > 0] [program bytes >= 64] [engine|core|both]\n");
        return 2;
    }
    TempFolder registry;
    if (!bench::RegisterEngine(registry)) {
        std::printf("engine: cannot register the library\n");
        return 1;
    }
    const std::string image = Image(size);
    std::printf("%d downloads of %zu bytes at %d bit/s per side\n", count, image.size(), kBaud);
    int lost = 0;
    try {
        if (which != "core")
            lost += EngineSide(count, image);
        if (which != "engine")
            lost += CoreSide(count, image);
    } catch (const std::exception& e) {
        std::printf("set-up failed: %s\n", e.what());
        return 1;
    }
    return lost == 0 ? 0 : 1;
}
