#pragma once

class CTarvelDoc;

// A pane on a document. The document calls OnUpdate on every pane but the
// sender when something the panes show has changed.
class CView
{
public:
    virtual ~CView() = default;

    CTarvelDoc* GetDocument() const { return m_pDocument; }

    // Called once, after the pane is placed in its frame.
    virtual void OnInitialUpdate() { OnUpdate(nullptr); }
    virtual void OnUpdate(CView* pSender) = 0;

private:
    friend class CTarvelDoc;
    CTarvelDoc* m_pDocument = nullptr;
};
