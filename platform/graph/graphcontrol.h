#pragma once
// The trend graph as a control on a window (grphTrends): placed and sized in
// twips like any control, driven by dispatch id through Invoke (see
// graph.h for the ids) or through Engine()'s typed members.

#include "platform/forms/control.h"
#include "platform/graph/graph.h"

#include <memory>

namespace zor {

class Graph : public Control, public zor::com::IDispatchable {
public:
    Graph(ControlHost &host, std::string name, int index = -1);
    ~Graph() override;
    ControlKind Kind() const override { return ControlKind::Other; }

    long Invoke(long dispid, zor::com::InvokeKind kind, std::vector<zor::com::Variant> &args,
                zor::com::Variant &result) override;

    zor::graph::TrendGraph &Engine() { return *graph_; }

private:
    std::unique_ptr<zor::graph::TrendGraph> graph_;
};

}  // namespace zor
