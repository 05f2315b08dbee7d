#pragma once

#include <QString>

#include <functional>
#include <unordered_map>

// What an update rule sets for one command: enabled, a check mark, and a
// text that names what the command would do now (the menu keeps its letter).
class CCmdUI
{
public:
    explicit CCmdUI(int id) : m_nID(id) {}
    void Enable(bool enable = true) { m_bEnabled = enable; }
    void SetCheck(bool check = true) { m_bChecked = check; m_bCheckSet = true; }
    void SetText(const QString& text) { m_strText = text; m_bTextSet = true; }

    int m_nID;
    bool m_bEnabled = true;
    bool m_bChecked = false;
    bool m_bCheckSet = false;
    QString m_strText;
    bool m_bTextSet = false;
};

// An object on a command's route: the active pane, the document, the child
// frame, the main frame or the application. Each declares which commands it
// handles and which it has an update rule for.
class CommandTarget
{
public:
    virtual ~CommandTarget() = default;

    bool HasHandler(int id) const { return m_handlers.count(id) != 0; }
    bool HasUpdateRule(int id) const { return m_updateRules.count(id) != 0; }
    void RunHandler(int id) const { m_handlers.at(id)(); }
    void RunUpdateRule(int id, CCmdUI& ui) const { m_updateRules.at(id)(ui); }

    // Table entries; a target normally fills its own in its constructor.
    void OnCommand(int id, std::function<void()> handler) { m_handlers[id] = std::move(handler); }
    void OnUpdateCommand(int id, std::function<void(CCmdUI&)> rule) { m_updateRules[id] = std::move(rule); }

private:
    std::unordered_map<int, std::function<void()>> m_handlers;
    std::unordered_map<int, std::function<void(CCmdUI&)>> m_updateRules;
};
