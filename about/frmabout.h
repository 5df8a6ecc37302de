// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/settingsstore.h"

#include <QDialog>
#include <stdexcept>

class QLabel;
class QPushButton;

// Raised by frmAbout::GetKeyValue for a value with no data at all.
class KeyValueError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The About box: title, version, a description and a warning line, an OK
// button and a button that starts the system's system-information tool.
// It is built anew for each display and destroyed when it closes.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);

    // Shows a new About box modally over owner and returns once it is closed
    // and destroyed.
    static void showModal(QWidget *owner);

    // Looks the tool up in the machine's settings and starts it; any failure
    // ends in one message box. The About box stays open.
    void StartSysInfo();

    // Reads the value SubKeyRef of the key KeyName below the root KeyRoot into
    // KeyVal. A string loses one terminating NUL, a 32-bit number gives its
    // decimal digits, any other type leaves KeyVal as it was; all of these
    // return true. A missing key or value, or data over 1024 bytes, empties
    // KeyVal and returns false. A value with no data raises KeyValueError.
    bool GetKeyValue(SettingsStore::KeyHandle KeyRoot, const QString &KeyName,
                     const QString &SubKeyRef, QString &KeyVal);

    // Largest value data, in bytes, that GetKeyValue accepts.
    static constexpr int MaxValueBytes = 1024;

    QLabel *picIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblDisclaimer = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Escape and the close box press OK.
    void reject() override;

private:
    void Form_Load();
    void cmdOK_Click();
    void cmdSysInfo_Click();
};
