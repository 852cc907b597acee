#pragma once
// The Info page of the motor view (217): the motor's identity and program as the project holds
// them, Get Info, Edit Properties and Details. It does not poll.

#include "app/tools/MotorInfoForm.h"

#include <QWidget>

#include <map>

class QLabel;
class QPushButton;
namespace shell {
class ISession;
}

namespace tools::gui {

class CMotorInfoPage : public QWidget {
    Q_OBJECT
public:
    CMotorInfoPage(QWidget* parent, MotorViewLink& link, shell::ISession& session);
    // Fills the fields from the motor and brings the sibling pages up to date.
    void Refresh();
    // Only the fields (the page comes to the front).
    void ShowFields();
    QLabel* Field(int id) const;
    QPushButton* GetInfoButton() const { return m_getInfo; }
    void GetInfo();

Q_SIGNALS:
    // Edit Properties: the motor settings dialog (whoever runs it refreshes the page on OK).
    void editProperties(CMotor* motor);
    // The motor's data changed: the sibling pages follow.
    void changed();

private:
    MotorViewLink& m_link;
    shell::ISession& m_session;
    std::map<int, QLabel*> m_fields;
    QPushButton* m_getInfo;
};

} // namespace tools::gui
