#pragma once

namespace velmora {

// Photo metadata access; it has no operations yet and the filter does not use it.
class MetadataLocalDatasource
{
public:
    virtual ~MetadataLocalDatasource() = default;
};

class MetadataLocalDatasourceImpl : public MetadataLocalDatasource
{
};

} // namespace velmora
