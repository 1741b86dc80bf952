-- The category catalogue's script: the catalogue's reads and writes of the
-- categories kept in the service database (see ../sql/schema.sql).
--
-- Loaded by the plug-in's catalogue from the working folder (the service's
-- bin folder), so every path here is relative to it. Every function receives
-- the database parameter and opens (or reuses) its connection. Errors are
-- raised with a plain message (never holding the password); the plug-in logs
-- them.

local pqdb = dofile("../luaScripts/lib/pqdb.lua")

-- The trade type of every stored category, as "id:tradeType" texts in id
-- order.
function getAllCateGoryType(param)
    local db = pqdb.open(param)
    local rows = pqdb.query(db, "SELECT category_id, trade_type FROM pq_category ORDER BY category_id")
    local out = pqdb.newStringVector()
    for i = 1, #rows do
        out:push_back(string.format("%d:%d", rows[i].category_id, rows[i].trade_type))
    end
    return out
end

-- The catalogue's further functions, one module per concern.
pqdb.loadModules("catalogue", pqdb.catalogueModules)
