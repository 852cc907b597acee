#include "tests/desktop/WalkFiles.h"

#include "app/project/Project.h"
#include "app/tools/ChartDocument.h"
#include "app/tools/WatchList.h"
#include "core/detect/DetectionFrame.h"
#include "core/port/CommPort.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace desk {

std::vector<std::string> WriteWalkFiles(const std::string& home, const std::string& link)
{
    namespace fs = std::filesystem;
    const std::string elsewhere = home + "/elsewhere";
    fs::create_directories(elsewhere);
    // A source long enough that its download takes a while.
    auto source = [](const std::string& path) {
        std::ofstream out(path);
        for (int i = 0; i < 200; ++i)
            out << "a=" << i << "\n";
        out << "END\n";
    };
    source(home + "/Walk.tqs");
    source(elsewhere + "/Line.tqs");

    // The project was saved in the other folder with its source open and its motors found, the
    // port in use; then the file was kept in home.
    CProject project;
    project.isDefault = false;
    project.Name = "Line";
    project.FileName = elsewhere + "/Line.spj";
    project.OpenDocuments = elsewhere + "/Line.tqs<0,1,0,0,-1,-1,10,10,500,400,1>";
    auto port = std::make_unique<CCommPort>();
    port->Name = "Motors";
    port->PortName = link;
    port->CommType = COMM_RS232;
    port->BitPerSec = port->savedBitPerSec = 9600;
    port->Echo = 1;
    port->IsOpen = 1;
    for (int address = 1; address <= 3; ++address)
        EnterDetectedMotor(*port, address)->Version = "450";
    project.AddPort(std::move(port));
    if (!project.Save())
        throw std::runtime_error("cannot write " + project.FileName);
    fs::copy_file(project.FileName, home + "/Kept.spj", fs::copy_options::overwrite_existing);

    tools::CWatchList monitor;
    if (!monitor.Save(home + "/Walk.mon", true))
        throw std::runtime_error("cannot write " + home + "/Walk.mon");
    ChartDocument chart;
    chart.ChartTitle = "Walk";
    if (!chart.Write(home + "/Walk.sch"))
        throw std::runtime_error("cannot write " + home + "/Walk.sch");
    return {home + "/Kept.spj", home + "/Walk.tqs", home + "/Walk.mon", home + "/Walk.sch", elsewhere + "/Line.spj"};
}

} // namespace desk
