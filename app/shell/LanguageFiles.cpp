#include "app/shell/LanguageFiles.h"

#include "app/shell/FirmwareVersions.h"
#include "app/shell/MachineLanguages.h"
#include "core/archive/TagArchive.h"
#include "core/shared/SharedFunctions.h"
#include "core/ui/Questions.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/ReadFile.h"
#include "platform/paths/Paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <strings.h>

namespace shell {

namespace {
using platform::RegHive;
constexpr size_t kMaxLanguageFile = 64u << 20;

// A language file's "Version" string; false when the file is no language archive.
bool ReadVersionText(const std::string& file, std::string& version)
{
    CTagArchive ar("VQXLangFile");
    if (!ar.OpenForRead(file))
        return false;
    ar.SerializeString("Version", version, "");
    ar.Close();
    return true;
}

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}
} // namespace

std::vector<std::string> SplitLanguageVersions(const std::string& versionText)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i <= versionText.size()) {
        const size_t j = versionText.find_first_of("; ,", i);
        const size_t end = j == std::string::npos ? versionText.size() : j;
        if (end > i)
            out.push_back(versionText.substr(i, end - i));
        if (j == std::string::npos)
            break;
        i = j + 1;
    }
    return out;
}

std::string LanguageFileName(const std::vector<std::string>& versions)
{
    std::string name;
    if (!versions.empty())
        for (char c : versions.front())
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
    return name.empty() ? std::string() : name + ".sld";
}

LanguageList CLanguageFiles::Read(bool showAll)
{
    LanguageList list;
    list.keyExists = m_registry.KeyExists(RegHive::LocalMachine, kLanguageKey);
    if (!list.keyExists) {
        if (m_programFolder.empty())
            return list;
        std::map<std::string, std::string> shipped = CMachineLanguages::ShippedLanguages(m_programFolder);
        const std::string def = shipped["Default"];
        shipped.erase("Default");
        for (const auto& [version, file] : shipped)
            list.rows.push_back({version, version == def, false});
        list.shipped = !list.rows.empty();
        list.folder = m_programFolder;
        return list;
    }
    const auto folder = m_registry.GetString(RegHive::LocalMachine, kLanguageKey, "Path");
    list.folderMissing = !folder;
    list.folder = folder.value_or(std::string());
    const std::string def = m_registry.GetString(RegHive::LocalMachine, kLanguageKey, "Default").value_or(std::string());
    // The firmware menu lists the same values by the same rules; "@" marks the default.
    auto append = [&](std::vector<platform::RegValue> values, bool hidden) {
        values.push_back(platform::RegValue::String("Default", def));
        for (const std::string& marked : FirmwareVersionList(values))
            list.rows.push_back({marked.substr(0, marked.size() - 1), marked.back() == '@', hidden});
    };
    append(m_registry.Values(RegHive::LocalMachine, kLanguageKey), false);
    if (showAll && m_registry.KeyExists(RegHive::LocalMachine, kHiddenLanguageKey))
        append(m_registry.Values(RegHive::LocalMachine, kHiddenLanguageKey), true);
    return list;
}

bool CLanguageFiles::Add(const std::string& file)
{
    std::string versionText;
    if (!ReadVersionText(file, versionText)) {
        Error(kReadError);
        return false;
    }
    const std::vector<std::string> versions = SplitLanguageVersions(versionText);
    const std::string name = LanguageFileName(versions);
    if (name.empty()) {
        Error(kNoVersion);
        return false;
    }
    RegisterShipped();
    const auto folder = m_registry.GetString(RegHive::LocalMachine, kLanguageKey, "Path");
    if (!folder) {
        Error(kNoFolder);
        return false;
    }
    const std::string target = platform::JoinPath(platform::TranslatePath(*folder), name);
    // Asked before anything changes: No leaves every registration and file as it was.
    for (const std::string& v : versions) {
        if (m_registry.GetString(RegHive::LocalMachine, kLanguageKey, v) ||
            m_registry.GetString(RegHive::LocalMachine, kHiddenLanguageKey, v)) {
            if (ui::OptionMessageBox(m_questions, kReplaceQuestion,
                                     ui::MB_YESNO | ui::MB_ICONEXCLAMATION | ui::MB_DEFBUTTON2) != ui::IDYES)
                return false;
            break;
        }
    }
    if (!SameFile(file, target)) {
        // The copy goes over the file of another version only when the user agrees: that version
        // would then compile with this language.
        const std::vector<std::string> others = VersionsUsing(target, versions);
        if (!others.empty() && ui::OptionMessageBox(m_questions, FileTakenQuestion(target, others),
                                                    ui::MB_YESNO | ui::MB_ICONEXCLAMATION | ui::MB_DEFBUTTON2) != ui::IDYES)
            return false;
        std::string bytes;
        if (platform::ReadRegularFile(file, bytes, kMaxLanguageFile) != platform::ReadStatus::Ok) {
            Error(kReadError);
            return false;
        }
        if (!platform::MakeFolders(platform::FolderPart(target)) ||
            !platform::WriteFileAtomically(target, bytes.data(), bytes.size())) {
            Error("The language file could not be copied to \"" + ShownPath(target) + "\"; it was not added.");
            return false;
        }
    }
    platform::Registry::Batch batch(m_registry, RegHive::LocalMachine);
    for (const std::string& v : versions) {
        // A hidden registration of the version would hide the new one behind the old file.
        m_registry.DeleteValue(RegHive::LocalMachine, kHiddenLanguageKey, v);
        m_registry.SetString(RegHive::LocalMachine, kLanguageKey, v, target);
    }
    return batch.Commit();
}

std::vector<std::string> CLanguageFiles::VersionsUsing(const std::string& target, const std::vector<std::string>& besides)
{
    std::vector<std::string> found;
    for (const char* key : {kLanguageKey, kHiddenLanguageKey})
        for (const platform::RegValue& v : m_registry.Values(RegHive::LocalMachine, key))
            if (v.type == platform::RegType::String && std::find(besides.begin(), besides.end(), v.name) == besides.end() &&
                strcasecmp(v.name.c_str(), "Path") != 0 && strcasecmp(v.name.c_str(), "Default") != 0 &&
                SameFile(platform::TranslatePath(v.string), target))
                found.push_back(v.name);
    return found;
}

std::string FileTakenQuestion(const std::string& target, const std::vector<std::string>& versions)
{
    std::string list;
    for (const std::string& v : versions)
        list += (list.empty() ? "" : ", ") + v;
    return "\"" + target + "\" is the language file of version " + list +
           ", which would then use the new database file. Do you want to replace it?";
}

bool CLanguageFiles::Delete(const std::string& version)
{
    if (version.empty()) {
        Error(kNoSelection);
        return false;
    }
    if (ui::OptionMessageBox(m_questions, kDeleteQuestion, ui::MB_YESNO | ui::MB_ICONEXCLAMATION | ui::MB_DEFBUTTON2) !=
        ui::IDYES)
        return false;
    RegisterShipped();
    Move(kHiddenLanguageKey, kLanguageKey, version);
    return m_registry.DeleteValue(RegHive::LocalMachine, kLanguageKey, version);
}

void CLanguageFiles::Hide(const std::string& version)
{
    if (version.empty())
        return;
    RegisterShipped();
    Move(kLanguageKey, kHiddenLanguageKey, version);
}

void CLanguageFiles::SetDefault(const std::string& version)
{
    if (version.empty())
        return;
    RegisterShipped();
    Move(kHiddenLanguageKey, kLanguageKey, version);
    m_registry.SetString(RegHive::LocalMachine, kLanguageKey, "Default", version);
}

void CLanguageFiles::RegisterShipped()
{
    if (m_programFolder.empty() || m_registry.KeyExists(RegHive::LocalMachine, kLanguageKey))
        return;
    const std::map<std::string, std::string> shipped = CMachineLanguages::ShippedLanguages(m_programFolder);
    if (shipped.empty())
        return;
    // One write: a key without "Path" would be error 1246 on the next refill. A machine hive the
    // user may not write stays as it was, and so does the list.
    platform::Registry::Batch batch(m_registry, RegHive::LocalMachine);
    m_registry.SetString(RegHive::LocalMachine, kLanguageKey, "Path", m_programFolder);
    for (const auto& [name, value] : shipped)
        m_registry.SetString(RegHive::LocalMachine, kLanguageKey, name, value);
    batch.Commit();
}

bool CLanguageFiles::Move(const char* from, const char* to, const std::string& version)
{
    const auto value = m_registry.GetString(RegHive::LocalMachine, from, version);
    if (!value)
        return false;
    platform::Registry::Batch batch(m_registry, RegHive::LocalMachine);
    m_registry.DeleteValue(RegHive::LocalMachine, from, version);
    m_registry.SetString(RegHive::LocalMachine, to, version, *value);
    return batch.Commit();
}

void CLanguageFiles::Error(const std::string& text)
{
    ui::OptionMessageBox(m_questions, text, ui::MB_OK | ui::MB_ICONERROR);
}

} // namespace shell
