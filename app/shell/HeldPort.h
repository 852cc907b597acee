#pragma once
// A port of the project held across a return to the event loop (a box, a chooser, a detection,
// the busy pump): its place in the port list and its pointer, compared only. Afterwards Get()
// gives the port while it is still the project's port at that place, else null; the caller then
// stops quietly. A port deleted, moved or not the project's to begin with is not given back.

#include <functional>

class CCommPort;

namespace shell {

class CHeldPort {
public:
    // The place of a port in the project's list now; -1 when it is not one of the project's.
    // Compares the pointer only.
    using PlaceOf = std::function<int(const CCommPort* port)>;

    CHeldPort() = default;
    // `port`, held at `place` (the place the caller found it at).
    CHeldPort(PlaceOf placeOf, CCommPort* port, int place);
    // `port` at its place in `ports` now: anything with IndexOf(const CCommPort*), such as the
    // session, the project or a terminal's host.
    template <class Ports>
    CHeldPort(Ports& ports, CCommPort* port)
        : CHeldPort([&ports](const CCommPort* p) { return ports.IndexOf(p); }, port, ports.IndexOf(port))
    {
    }

    CCommPort* Get() const;
    // The place it was held at (-1: it was not the project's).
    int Index() const { return m_place; }
    // Whether `port` is the one held (compared only).
    bool Holds(const CCommPort* port) const { return port && port == m_port; }

private:
    PlaceOf m_placeOf;
    CCommPort* m_port = nullptr; // compared only, until found at its place
    int m_place = -1;
};

} // namespace shell
