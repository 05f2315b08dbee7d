#pragma once

class CommandTarget;
class CTarvelDoc;

// A pane on a document. The document calls OnUpdate on every pane but the
// sender when something the panes show has changed.
class CView
{
public:
    virtual ~CView() = default;

    CTarvelDoc* GetDocument() const { return m_pDocument; }
    // The document as the next target on a command's route from the pane.
    CommandTarget* GetDocumentTarget() const { return m_pDocumentTarget; }

    // Called once, after the pane is placed in its frame.
    virtual void OnInitialUpdate() { OnUpdate(nullptr); }
    virtual void OnUpdate(CView* pSender) = 0;

private:
    friend class CTarvelDoc;
    // The document gives itself twice: the command target is a base of the
    // document that this header cannot see.
    void Attach(CTarvelDoc* document, CommandTarget* target)
    {
        m_pDocument = document;
        m_pDocumentTarget = target;
    }

    CTarvelDoc* m_pDocument = nullptr;
    CommandTarget* m_pDocumentTarget = nullptr;
};
