// Reference counting shared by the kit's objects: frames, views, bitmaps and
// fonts live while someone holds a reference and are deleted by the last forget.
#pragma once

namespace VSTGUI {

class CBaseObject {
 public:
  CBaseObject() = default;
  CBaseObject(const CBaseObject&) = delete;
  CBaseObject& operator=(const CBaseObject&) = delete;
  virtual ~CBaseObject() = default;

  void remember() { ++references; }
  void forget() {
    if (--references == 0) delete this;
  }
  int getNbReference() const { return references; }

 private:
  int references = 1;
};

}  // namespace VSTGUI
