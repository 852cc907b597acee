#include "app/project/ProjectSaveAs.h"

#include "app/project/Project.h"
#include "core/motor/Motor.h"
#include "core/port/CommPort.h"
#include "core/shared/SharedFunctions.h"
#include "platform/fs/AtomicFile.h"
#include "platform/paths/Paths.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
bool SameFolder(const std::string& a, const std::string& b)
{
    auto trim = [](std::string s) {
        while (s.size() > 1 && (s.back() == '/' || s.back() == '\\'))
            s.pop_back();
        return Lower(platform::TranslatePath(s));
    };
    return trim(a) == trim(b);
}
// An associated file is a motor program or its source: far below this.
constexpr size_t kMaxCopiedFile = 64u << 20;

// Through the atomic writer: a full disk leaves no half file under the new name.
bool CopyFileAtomically(const std::string& source, const std::string& target)
{
    std::string bytes;
    return platform::ReadWholeFile(platform::TranslatePath(source), bytes, kMaxCopiedFile) &&
           platform::WriteFileAtomically(target, bytes.data(), bytes.size());
}
} // namespace

std::string MakeProjectFolder(const std::string& projectFile)
{
    if (platform::MakeNewFolder(platform::FolderPart(projectFile)))
        return {};
    return "Cannot make project folder.\n" + GetLastErrorText();
}

void UnmakeProjectFolder(const std::string& projectFile)
{
    ::rmdir(platform::FolderPart(projectFile).c_str()); // only while it is empty
}

std::string NotCopiedNote(const std::vector<std::string>& files)
{
    if (files.empty())
        return {};
    std::string list;
    for (const std::string& f : files)
        list += f + "\n";
    return "NOTE:\nThe following files were not copied to the new project folder:\n\n" + list;
}

SaveAsOutcome SaveProjectAs(CProject& project, CProject& renamed)
{
    SaveAsOutcome outcome;
    const std::string folder = platform::FolderPart(renamed.FileName);
    outcome.error = MakeProjectFolder(renamed.FileName);
    if (!outcome.error.empty()) {
        outcome.folderRefused = true;
        return outcome;
    }
    renamed.isDefault = false;
    renamed.Path = folder;
    const std::string oldFolder = project.isDefault ? std::string() : project.Path;
    std::vector<std::string> copies;
    for (int p = 0; p < renamed.PortCount(); ++p) {
        CCommPort* port = renamed.Port(p);
        for (int m = 0; m < port->MotorCount(); ++m) {
            CMotor* motor = port->motors.GetAt(m);
            for (int f = 0; f < motor->associatedFiles.GetCount(); ++f) {
                CAssociatedFile* entry = motor->associatedFiles.GetAt(f);
                const std::string& source = entry->FileName;
                if (oldFolder.empty() || !SameFolder(platform::FolderPart(source), oldFolder)) {
                    outcome.notCopied.push_back(source);
                    continue;
                }
                const std::string target = platform::JoinPath(folder, platform::FileNamePart(source));
                // An existing file is never overwritten, and the entry keeps pointing at the
                // file it was made for.
                if (fs::exists(target) || !CopyFileAtomically(source, target)) {
                    outcome.notCopied.push_back(source);
                    continue;
                }
                entry->FileName = target;
                copies.push_back(target);
            }
        }
    }
    if (!renamed.Save()) {
        // Nothing of the new project stays behind (a full disk): the name can be used again.
        for (const std::string& copy : copies)
            ::unlink(copy.c_str());
        UnmakeProjectFolder(renamed.FileName);
        outcome.error = "Cannot write to the project file.";
        return outcome;
    }
    project.Copy(renamed);
    project.modified = false;
    outcome.saved = true;
    return outcome;
}
