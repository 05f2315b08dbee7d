#pragma once

#include "storage/CollectionSink.h"

#include <stdexcept>

// Passes on so many recipes of a collection to another sink, then fails as
// a damaged read does.
class StopAfterSink : public CollectionSink
{
public:
    StopAfterSink(CollectionSink& sink, int recipes) : m_sink(sink), m_nLeft(recipes) {}
    void BeginBook(const RcpBook& book, int depth) override { m_sink.BeginBook(book, depth); }
    void AddRecipe(const Recipe& recipe) override
    {
        if (m_nLeft-- == 0)
            throw std::runtime_error("damaged");
        m_sink.AddRecipe(recipe);
    }
    void EndBook() override { m_sink.EndBook(); }

private:
    CollectionSink& m_sink;
    int m_nLeft;
};
