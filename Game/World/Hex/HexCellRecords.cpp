/*
 * Describes the fields and methods of HexCell and HexNode to the runtime under their type names,
 * keeping both small classes free of description code.
 */
#include "Game/Core/MarrowtideImage.h"
#include "Game/World/Hex/HexCell.h"
#include "Game/World/Hex/HexNode.h"
#include "Platform/Brenic/Describe.h"

using Marrowtide::HexCell;
using Marrowtide::HexNode;

PLIMO_DESCRIBE(HexCell, kMarrowtideImage, "", "HexCell")
{
    d.Field("flags", &HexCell::flags, brenic::kFieldPublic)
        .Field("cost", &HexCell::cost, brenic::kFieldPublic);
    // CtorWith is listed as the constructor because it takes the arguments; Create calls it on the
    // fresh object.
    d.Method(".ctor", &HexCell::CtorWith);
    d.Method("SetFlag", &HexCell::SetFlag);
    d.Method("ClearFlag", &HexCell::ClearFlag);
}

PLIMO_DESCRIBE(HexNode, kMarrowtideImage, "", "HexNode")
{
    d.Field("coord", &HexNode::coord, brenic::kFieldPublic)
        .Field("costSoFar", &HexNode::costSoFar, brenic::kFieldPublic)
        .Field("previous", &HexNode::previous, brenic::kFieldPublic);
    d.Method(".ctor", &HexNode::CtorWith);
}
