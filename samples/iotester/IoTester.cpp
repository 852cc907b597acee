#include "samples/iotester/IoTester.h"

#include "samples/common/Numbers.h"

namespace iotester {
namespace {
const char kLetters[] = "ABCDEFG";
} // namespace

bool CommandRing::Queue(std::string command, int pin, PinState state)
{
    const int next = (m_tail + 1) % kSize;
    if (next == m_head)
        return false;
    m_items[size_t(m_tail)] = {std::move(command), pin, state};
    m_tail = next;
    return true;
}

IoTester::IoTester(vqxclient::EngineLink& engine) : m_engine(engine)
{
    for (int pin = 0; pin < kPins; ++pin) {
        m_state[size_t(pin)] = m_shown[size_t(pin)] = kInput;
        m_ring.Queue(PinCommand(pin, kInput), pin, kInput);
    }
    m_state[kStatusEntry] = kInput;
}

const char* IoTester::Caption(PinState state)
{
    switch (state) {
    case kOutputLow:
        return "ON (Low)";
    case kOutputHigh:
        return "OFF (High)";
    default:
        return "Input";
    }
}

std::string IoTester::PinCommand(int pin, PinState state)
{
    const std::string u = std::string("U") + kLetters[pin];
    switch (state) {
    case kOutputLow:
        return u + "O " + u + "=0";
    case kOutputHigh:
        return u + "O " + u + "=1";
    default:
        return u + "I";
    }
}

std::string IoTester::PinQuery(int pin)
{
    return std::string("a=U") + kLetters[pin] + "I Ra";
}

void IoTester::SetMotorAddressText(std::string text)
{
    if (text != m_addressText)
        m_addressNamed = false;
    m_addressText = std::move(text);
}

void IoTester::MotorAddressEntered()
{
    CheckMotorAddress(false);
}

std::optional<int32_t> IoTester::MotorAddress() const
{
    const auto address = vqxclient::ParseInt32(m_addressText);
    if (address && *address >= kLowestAddress && *address <= kHighestAddress)
        return address;
    return std::nullopt;
}

void IoTester::CheckMotorAddress(bool always)
{
    if (MotorAddress() || (m_addressNamed && !always))
        return;
    Error("Invalid motor address! \"Motor Address:\" must be a whole number from " + std::to_string(kLowestAddress) +
          " to " + std::to_string(kHighestAddress) + ", not \"" + m_addressText + "\". Pin commands wait until it is one.");
    m_addressNamed = true;
}

void IoTester::Failed(const vqxclient::EngineFailure& failure)
{
    Error(failure.what());
    if (!m_connected || !vqxclient::LinkLost(failure))
        return;
    // The lamp follows the line: the port is let go, and Connect opens it and addresses the chain
    // again.
    m_connected = m_polling = false;
    try {
        m_engine.ClosePort();
    } catch (const vqxclient::EngineFailure&) {
    }
    Error("The connection to the motors was lost. Press Connect to connect again.");
}

void IoTester::ConnectClicked(const std::string& port)
{
    try {
        if (m_connected) {
            m_connected = m_polling = false;
            m_engine.ClosePort();
            return;
        }
        m_engine.SetBaudRate(38400);
        m_engine.OpenPort(port);
        try {
            m_engine.AddressMotorChain();
        } catch (...) {
            // A chain that cannot be addressed leaves no half-open port behind.
            try {
                m_engine.ClosePort();
            } catch (const vqxclient::EngineFailure&) {
            }
            throw;
        }
        m_connected = m_polling = true;
        CheckMotorAddress(false);
    } catch (const vqxclient::EngineFailure& e) {
        Error(e.what());
    }
}

void IoTester::SetAll(PinState state)
{
    if (!m_connected)
        return;
    CheckMotorAddress(true);
    for (int pin = 0; pin < kPins; ++pin)
        Advance(pin, state);
}

void IoTester::Advance(int pin, PinState next)
{
    m_state[size_t(pin)] = next;
    m_ring.Queue(PinCommand(pin, next), pin, next);
}

void IoTester::PinClicked(int pin)
{
    if (pin < 0 || pin >= kPins)
        return;
    if (m_connected)
        CheckMotorAddress(true);
    const PinState s = m_state[size_t(pin)];
    Advance(pin, s == kInput ? kOutputLow : s == kOutputLow ? kOutputHigh : kInput);
}

void IoTester::SequenceAll()
{
    if (m_connected && !m_sequencing)
        CheckMotorAddress(true);
    m_sequencing = true;
}

void IoTester::StartPollingClicked()
{
    if (m_connected)
        m_polling = !m_polling;
}

void IoTester::StopClicked()
{
    if (!m_connected)
        return;
    m_sent = 'S';
    m_response.clear();
    try {
        m_engine.SetDefaultMotor(0);
        m_engine.WriteCommand("S");
    } catch (const vqxclient::EngineFailure& e) {
        Failed(e);
    }
}

void IoTester::RestartClicked()
{
    if (!m_connected)
        return;
    m_sent = 'Z';
    m_response.clear();
    try {
        m_engine.SetBaudRate(9600);
        m_engine.SetDefaultMotor(0);
        m_engine.WriteCommand("Z");
        m_engine.Wait(1000);
        m_engine.ClearBuffer();
        m_engine.AddressMotorChain();
        m_engine.SetBaudRate(38400);
    } catch (const vqxclient::EngineFailure& e) {
        Failed(e);
    }
}

void IoTester::Send(const std::string& command, int32_t address)
{
    m_sent = command;
    m_response.clear();
    m_engine.SetDefaultMotor(address);
    m_engine.WriteCommand(command);
}

void IoTester::Tick()
{
    if (!m_connected)
        return;
    // Nothing goes out while the address is not one (the user was told when leaving the field or
    // clicking): the commands wait in the ring.
    const std::optional<int32_t> address = MotorAddress();
    if (!address)
        return;
    try {
        if (m_sequencing) {
            const int pin = m_sequencePosition;
            const PinState next = m_state[size_t(pin)] == kOutputLow ? kOutputHigh : kOutputLow;
            Send(PinCommand(pin, next), *address);
            m_state[size_t(pin)] = m_shown[size_t(pin)] = next;
            m_sequencePosition = (m_sequencePosition + 1) % kPins;
        }
        while (!m_ring.Empty()) {
            Send(m_ring.Front(), *address);
            if (const int pin = m_ring.FrontPin(); pin >= 0 && pin < kPins)
                m_shown[size_t(pin)] = m_ring.FrontState();
            m_ring.Pop();
        }
        if (m_polling) {
            const int start = m_pollPosition;
            do
                m_pollPosition = (m_pollPosition + 1) % 8;
            while (m_pollPosition != start && m_state[size_t(m_pollPosition)] != kInput);
            if (m_pollPosition == kStatusEntry)
                PollStatusWord(*address);
            else if (m_state[size_t(m_pollPosition)] == kInput)
                PollInputPin(m_pollPosition, *address);
        }
    } catch (const vqxclient::EngineFailure& e) {
        Failed(e);
    }
}

void IoTester::PollInputPin(int pin, int32_t address)
{
    m_engine.SetDefaultMotor(address);
    const std::string query = PinQuery(pin);
    m_sent = query;
    m_response = m_engine.GetResponseOf(query);
    m_led[size_t(pin)] = m_response != "0";
    ++m_polls;
}

void IoTester::PollStatusWord(int32_t address)
{
    m_engine.SetDefaultMotor(address);
    m_sent = "RW";
    m_response = m_engine.GetResponseOf("RW");
    ++m_polls;
    const int64_t w = vqxclient::LeadingInteger(m_response).value_or(0);
    if ((w & 32) && !m_positionErrorShown) {
        m_statusLines += "Error: Position Error\r\n";
        m_positionErrorShown = true;
    }
    if (w & 8192) {
        m_statusLines += "Error: Syntax Error\r\n";
        m_engine.WriteCommand("Zs");
    }
}

} // namespace iotester
