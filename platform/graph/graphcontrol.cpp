#include "platform/graph/graphcontrol.h"

namespace zor {

Graph::Graph(ControlHost &host, std::string name, int index)
    : Control(host, std::move(name), index),
      graph_(std::make_unique<zor::graph::TrendGraph>(host.ClientWidget())) {
    AttachWidget(graph_->Widget());
}

// The chart view belongs to the window's widget; the control deletes it.
Graph::~Graph() = default;

long Graph::Invoke(long dispid, zor::com::InvokeKind kind, std::vector<zor::com::Variant> &args,
                   zor::com::Variant &result) {
    return graph_->Invoke(dispid, kind, args, result);
}

}  // namespace zor
