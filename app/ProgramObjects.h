#pragma once

#include <memory>

class TDM;
class TForm1;
class TForm2;
class TFormGroup;
class TFormMain;
class TFormSearch;
class TFListGroup;
class TFSabt;
class TRepGroup;
class TRepList;
class TReport;

// The owner of the program's data module, windows and reports: it makes them in the
// order of start-up behind the splash window and destroys them in the reverse order.
//
// The rest of the program reaches each of them as the original program did, through
// its global instance (DM, FormMain, FSabt, Report, ...). Such a global is a plain
// pointer that this object sets when it makes the instance and clears once it has
// destroyed it: code reads DM->QuerySearch as before, and nothing else makes or
// deletes what the globals point to.
class ProgramObjects
{
public:
    ProgramObjects();
    // Destroys whatever was made, in the reverse order of making.
    ~ProgramObjects();
    ProgramObjects(const ProgramObjects&) = delete;
    ProgramObjects& operator=(const ProgramObjects&) = delete;

    // Makes every object, the splash window showing the progress; throws when a step
    // fails, leaving the objects made so far, the splash among them, in place.
    void create();
    // Closes and destroys the splash window, which start-up needs no longer.
    void closeSplash();

private:
    // One object with the global it is reached through.
    template <typename T> class Instance
    {
    public:
        explicit Instance(T*& global) : m_global(global) {}
        ~Instance() { reset(); }

        template <typename... Arguments> T& make(Arguments&&... arguments)
        {
            m_object = std::make_unique<T>(std::forward<Arguments>(arguments)...);
            m_global = m_object.get();
            return *m_object;
        }
        T* get() const { return m_object.get(); }
        void reset()
        {
            m_object.reset();
            m_global = nullptr;
        }

    private:
        T*& m_global;
        std::unique_ptr<T> m_object;
    };

    // In the order of making, so that they are destroyed in the reverse order.
    Instance<TFormMain> m_formMain;
    Instance<TForm2> m_splash;
    Instance<TFormGroup> m_formGroup;
    Instance<TDM> m_dataModule;
    Instance<TFSabt> m_fSabt;
    Instance<TFListGroup> m_fListGroup;
    Instance<TFormSearch> m_formSearch;
    Instance<TReport> m_report;
    Instance<TForm1> m_form1;
    Instance<TRepGroup> m_repGroup;
    Instance<TRepList> m_repList;
};
