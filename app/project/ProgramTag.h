#pragma once
// While one of these lives, the analyzer page of a port (or every page of the project) carries
// the source tag of traffic the program sends by itself (or another source's: the terminal's); it
// is cleared however the scope ends,
// also when the port went meanwhile (the page is the log's, named by the port's place).

#include "core/analyzer/TrafficLog.h"
#include "core/port/CommPort.h"

#include <memory>
#include <vector>

class ProgramTag {
public:
    explicit ProgramTag(CCommPort* port, uint32_t tag = SDA_FROM_PROGRAM)
        : m_log(port ? port->Context().TrafficLog() : nullptr), m_page(port ? port->id : -1), m_tag(tag)
    {
        Set(true);
    }
    ~ProgramTag() { Set(false); }
    ProgramTag(const ProgramTag&) = delete;
    ProgramTag& operator=(const ProgramTag&) = delete;

private:
    void Set(bool on)
    {
        if (m_log)
            m_log->SetPageFlags(m_page, m_tag, on);
    }
    ITrafficLog* m_log;
    int m_page;
    uint32_t m_tag;
};

// Every analyzer page of the given ports carries the tag while a command runs.
class AllPagesTag {
public:
    template <class Ports>
    explicit AllPagesTag(const Ports& ports)
    {
        for (CCommPort* port : ports)
            m_tags.push_back(std::make_unique<ProgramTag>(port));
    }

private:
    std::vector<std::unique_ptr<ProgramTag>> m_tags;
};
