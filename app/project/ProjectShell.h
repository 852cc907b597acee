#pragma once
// The open project as the shell sees it (name, path, saving, ports, start-up, polling flag). The
// session that owns the project opens others and runs macros.

#include "app/project/Project.h"
#include "app/shell/ShellProject.h"

class CProjectShell : public shell::IShellProject {
public:
    explicit CProjectShell(CProject& project) : m_project(project) {}

    std::string Name() const override { return m_project.Name; }
    std::string Path() const override { return m_project.isDefault ? std::string() : m_project.FileName; }
    bool IsDefault() const override { return m_project.isDefault; }
    bool IsModified() const override { return m_project.modified; }
    bool Save(std::string* why) override { return m_project.Save(why) || m_project.isDefault; }
    void ClosePorts() override { m_project.CloseAllPorts(); }
    // Opens the ports saved open ("RestoreSerialState") and runs the "startup" macro ("RunStartup").
    void RunStartup() override;
    bool PollingAllowed() const override { return m_project.pollingAllowed; }

    // Runs a macro through the terminal of the current port (the terminal bar's).
    virtual void RunMacro(CMacro& macro) = 0;

private:
    CProject& m_project;
};
