// The selection set: elements the user picked, by position and model.
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "dgnstore_int.h"

namespace {

struct Member {
    uint32_t pos;
    DgnModelRefP model; // the handle itself, never 0
};
std::vector<Member> members; // in the order they were added

} // namespace

namespace mdlhost::dgn {

void forgetSelectionOf(DgnModelRefP handle)
{
    // Drops every member of that handle. The remaining members keep their order.
    std::erase_if(members, [&](const Member &m) { return m.model == handle; });
}

void clearSelection() { members.clear(); }

} // namespace mdlhost::dgn

int mdlSelect_isActive(void) { return members.empty() ? 0 : 1; }

int mdlSelect_addElement(uint32_t pos, DgnModelRefP model, const MSElement *, int)
{
    // The member is stored with m->handle, so adding the same element by MDLHOST_NO_MODEL and by
    // the active model counts as one member.
    mdlhost::dgn::Model *m = mdlhost::dgn::needModel(model);
    if (m == nullptr)
        return mdlErrno;
    std::unique_ptr<MSElement> el(new (std::nothrow) MSElement);
    if (!el)
        return mdlErrno = DGNERR_IO;
    // A position that cannot be read fails with the read's error before the set changes.
    if (int rc = mdlElement_read(el.get(), m->handle, pos); rc != 0)
        return rc;
    for (const Member &x : members)
        if (x.pos == pos && x.model == m->handle)
            return mdlErrno = 0;
    members.push_back({pos, m->handle});
    return mdlErrno = 0;
}

int mdlSelect_removeElement(uint32_t pos, DgnModelRefP model, int)
{
    mdlhost::dgn::Model *m = mdlhost::dgn::findModel(model);
    // When no model is found, the given value is compared as it stands.
    DgnModelRefP handle = m != nullptr ? m->handle : model;
    for (auto it = members.begin(); it != members.end(); ++it)
        if (it->pos == pos && it->model == handle) {
            members.erase(it);
            return mdlErrno = 0;
        }
    return mdlErrno = DGNERR_NOTFOUND;
}

void mdlSelect_freeAll(void) { members.clear(); }

// The caller owns both arrays and frees each one. An empty set gives null arrays and a count of 0.
int mdlSelect_returnPositions(uint32_t **positions, DgnModelRefP **models, int *count)
{
    // The count is zeroed first, even when another argument is null.
    if (count != nullptr)
        *count = 0;
    if (positions == nullptr || models == nullptr || count == nullptr)
        return -1;
    *positions = nullptr;
    *models = nullptr;
    if (members.empty())
        return 0;
    // dlmSystem_mdlFree is free().
    auto *p = static_cast<uint32_t *>(malloc(members.size() * sizeof(uint32_t)));
    auto *r = static_cast<DgnModelRefP *>(malloc(members.size() * sizeof(DgnModelRefP)));
    // free of a null pointer does nothing, so both can be freed whichever allocation failed.
    if (p == nullptr || r == nullptr) {
        free(p);
        free(r);
        return -1;
    }
    for (size_t i = 0; i < members.size(); i++) {
        p[i] = members[i].pos;
        r[i] = members[i].model;
    }
    *positions = p;
    *models = r;
    *count = int(members.size());
    return 0;
}
