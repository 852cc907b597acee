#pragma once
// "Validate": the motor is read afresh and compared with what the project holds of it, its
// program included; a matching motor (or any motor of the default project) takes what was read,
// a different one goes to the user.

class CMotor;
class ICommandSurroundings;
namespace shell {
class ISession;
}

enum class ValidateResult { Matches, Differs, NoEEPROM, Failed };

// Works on a copy that borrows the motor's connection (an Ethernet motor stays connected). The
// motor is one of the session's project; after each box it is found again, and what was read is
// dropped when it went meanwhile.
ValidateResult ValidateMotor(shell::ISession& session, CMotor& motor, ICommandSurroundings& around);
