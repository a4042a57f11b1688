# Reading Jet .mdb files, on the genuine Jet 4 file kept beside the clone.
set(JET4_SAMPLE ${PROJECT_SOURCE_DIR}/../shared/fixtures/jet4-sample.mdb)
if(NOT EXISTS ${JET4_SAMPLE})
    message(WARNING "The genuine Jet 4 file ${JET4_SAMPLE} is not beside this clone: tst_jetdatabase "
                    "will skip listsTheUserTablesOnly, listsTheColumnsInStoredOrder, readsEveryRowWithItsTypes, "
                    "readsDatesAsStored and refusesAMissingTable (every case that reads the file).")
endif()
phone_test(tst_jetdatabase tst_jetdatabase.cpp)
target_compile_definitions(tst_jetdatabase PRIVATE JET4_SAMPLE="${JET4_SAMPLE}")
